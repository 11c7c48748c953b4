/** Copies what is selected, as the page's copy command would; gives what the page put on the
 *  clipboard, or null where it left the browser to copy what is drawn. */
export function copy(): string | null {
  let copied: string | null = null;
  const event = new Event("copy", { bubbles: true, cancelable: true });
  Object.defineProperty(event, "clipboardData", {
    value: { setData: (_type: string, text: string) => (copied = text) },
  });
  document.dispatchEvent(event);
  return event.defaultPrevented ? copied : null;
}
