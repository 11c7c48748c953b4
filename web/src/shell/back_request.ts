export type BackDecision = "dismiss-editor" | "close-dialog" | "navigate" | "ignore";

// Input types that are not text editors for a back request.
export const NonTextInputTypes = new Set([
  "button",
  "checkbox",
  "color",
  "file",
  "hidden",
  "image",
  "radio",
  "range",
  "reset",
  "submit",
]);

function is_text_editor(element: Element | null): element is HTMLElement {
  if (!(element instanceof HTMLElement)) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  const editable = element.getAttribute("contenteditable");
  if (element.isContentEditable || editable === "" || editable === "true" || editable === "plaintext-only") {
    return true;
  }
  if (!(element instanceof HTMLInputElement)) return false;
  const type = (element.getAttribute("type") ?? "text").toLowerCase();
  return !NonTextInputTypes.has(type);
}

export function classify_back_request(
  event: Event,
  focused: Element | null,
  dialog_open: boolean,
  may_navigate: boolean,
): BackDecision {
  if (is_text_editor(focused)) {
    event.preventDefault();
    focused.blur();
    return "dismiss-editor";
  }
  if (dialog_open) {
    event.preventDefault();
    return "close-dialog";
  }
  if (may_navigate) {
    event.preventDefault();
    return "navigate";
  }
  return "ignore";
}
