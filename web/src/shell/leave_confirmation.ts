export const BEFORE_LEAVE_EVENT = "selvane-before-leave";

/** Asks the listeners of "selvane-before-leave" for texts describing unsaved
 *  work; returns them without repeats, in first-seen order. */
export function collect_leave_messages(): string[] {
  const messages: string[] = [];
  window.dispatchEvent(new CustomEvent<string[]>(BEFORE_LEAVE_EVENT, { detail: messages }));
  return [...new Set(messages)];
}
