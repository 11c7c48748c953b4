// The mark of a retry whose submission got no answer: kept in the tab's session storage, so a
// reload still offers only the check, never a second retry. Storage failures are ignored.
function mark_key(accountId: string, taskId: string): string {
  return "retry-uncertain:" + accountId + ":" + taskId;
}

export function has_retry_mark(accountId: string, taskId: string): boolean {
  try {
    return window.sessionStorage.getItem(mark_key(accountId, taskId)) === "1";
  } catch {
    return false;
  }
}

export function set_retry_mark(accountId: string, taskId: string, uncertain: boolean): void {
  try {
    if (uncertain) window.sessionStorage.setItem(mark_key(accountId, taskId), "1");
    else window.sessionStorage.removeItem(mark_key(accountId, taskId));
  } catch {
    // The mark only guards a resend; without storage the panel starts in its normal state.
  }
}
