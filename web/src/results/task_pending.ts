// The account-scoped flag raised while a submission, revision or retry runs. The tool page and the
// result page share it, so neither starts a second while one runs.
export const TASK_PENDING_KEY = "tools.pending";
