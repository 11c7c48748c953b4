// The result print open in the page, if any. Kept apart from the print sheet so the shell can drop a
// print at sign-out or account change without loading the sheet's Markdown renderer.

type OpenPrint = { invalidate(): void };

let active: OpenPrint | undefined;
let last_account: string | null = null;

export function print_job_open(): boolean {
  return active !== undefined;
}

export function hold_print_job(job: OpenPrint): void {
  active = job;
}

export function end_print_job(job: OpenPrint): void {
  if (active === job) active = undefined;
}

/** Drops the result print that is open, if any (sign-out, account clean-up). */
export function invalidate_print_job(): void {
  active?.invalidate();
}

/** Remembers the signed-in account; a different account (or none) drops an open print. */
export function track_print_account(account_id: string | null | undefined): void {
  const account = account_id ?? null;
  if (account !== last_account) active?.invalidate();
  last_account = account;
}
