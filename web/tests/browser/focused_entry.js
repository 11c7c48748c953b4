// Keyboard moves in a list drawn near the view: what has the focus once the move has landed.

// In the page: the focused element inside the element of `where` once it is wholly on screen (and, a
// radio button, chosen): a radio button's value, else its text as laid out; null until then.
function landed(where) {
  const list = document.querySelector(where);
  const focused = document.activeElement;
  if (!list || !(focused instanceof HTMLElement) || !list.contains(focused)) return null;
  const radio = focused instanceof HTMLInputElement && focused.type === "radio";
  if (radio && !focused.checked) return null;
  let scroller = focused.parentElement;
  while (scroller && !/auto|scroll/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
  const shown = scroller ? scroller.getBoundingClientRect() : { top: 0, bottom: innerHeight };
  const { top, bottom, height } = focused.getBoundingClientRect();
  const seen = height > 0 && top >= Math.max(shown.top, 0) && bottom <= Math.min(shown.bottom, innerHeight);
  return seen ? (radio ? focused.value : focused.innerText) : null;
}

/** Presses `key` and gives what has the focus in the element of `selector` once it is on screen. */
export async function press_in_list(page, selector, key) {
  await page.keyboard.press(key);
  const handle = await page.waitForFunction(landed, selector, { polling: "raf" });
  return handle.jsonValue();
}
