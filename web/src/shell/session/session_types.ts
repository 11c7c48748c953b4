import type { AccountSnapshot } from "../account_records";
import type { ProfileGate } from "../profile_gate";
import type { RootLinks } from "../root/root_links";
import type { ShellRequests } from "../store/scoped_requests";
import type { AccountDeparture, ShellCore } from "../store/shell_core";
import type { AccountRecords } from "../store/shell_state";

/** Session marks: never reset inside one shell; the root replaces the shell to start again. */
export interface SessionMarks {
  /** False once account access stopped: nothing more is sent. */
  allowed: boolean;
  /** Kept apart from `allowed`: in a development build strict mode removes and mounts a component
   *  once straight away, and only a real removal may keep requests refused. */
  removed: boolean;
  /** A password reset by SMS started: a session expiry leaves the path alone. */
  resetStarted: boolean;
}

/** The shell's core with what only the shell itself uses. */
export interface ShellSession extends ShellCore {
  links: { current: RootLinks };
  marks: SessionMarks;
  profile: ProfileGate;
  /** The request layers without the reply check: the shell's own reads check ownership themselves. */
  layered: ShellRequests;
  /** GET /me; `wanted` tells whether the reply may still be applied. */
  reloadAccountIf: (wanted: () => boolean) => Promise<AccountSnapshot>;
  /** Stores fields of `account`'s records; false (nothing stored) when that account is no longer
   *  the signed-in one of a live shell. */
  fillRecords: (account: string, fields: Partial<AccountRecords>) => boolean;
  /** Drops the account (left "gone" unless told otherwise) and goes to the sign-in page. */
  forgetAccount: (replace: boolean, departure?: AccountDeparture) => void;
  /** The session expired: the account is dropped and, unless a reset runs, the sign-in page shown. */
  expire: () => void;
  /** The native core cleared the session: while an account is signed in nothing more is sent,
   *  unless the end is the sign-out's own (its POST /logout is on its way). */
  sessionCleared: () => void;
  /** The native core cleared the account: nothing more is sent, per-account drops run. */
  accountCleared: () => void;
  /** The sign-out of the refused-role frame: no draft checks, the entry replaced. */
  signOutRefused: () => Promise<void>;
  refused: () => boolean;
  /** The shell is shown (also again, after a strict-mode remount): the page-leave guard listens. */
  begin: () => void;
  /** The shell is removed: the per-account drops run, the notice timer and the page-leave guard
   *  stop. */
  end: () => void;
}
