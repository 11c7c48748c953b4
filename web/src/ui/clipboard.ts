// Writes a text to the clipboard; fails when the page has no clipboard or may not write to it.
export async function copy_text(text: string): Promise<void> {
  const clipboard = typeof navigator === "undefined" ? undefined : navigator.clipboard;
  if (!clipboard?.writeText) throw new Error("clipboard unavailable");
  await clipboard.writeText(text);
}
