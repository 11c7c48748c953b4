function scroll_to_top() {
  window.scrollTo(0, 0);
  const main = document.querySelector(".main-shell");
  if (main) main.scrollTop = 0;
}

/** An effect that puts the page back at its top. Setting a scroll position lays the new view out
 *  at once, before the reads the view starts in its own effects have gone out; in the next frame,
 *  which lays it out anyway, it costs nothing extra and that frame still paints the view from the
 *  top. Answers the cleanup that drops a reset not yet made. */
export function scroll_to_top_next_frame(): () => void {
  const frame = requestAnimationFrame(scroll_to_top);
  return () => cancelAnimationFrame(frame);
}
