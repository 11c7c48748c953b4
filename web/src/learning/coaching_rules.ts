// Coaching sessions: labels, which controls each role gets on a card, and the inbox headline.
import type { CoachingSessionRecord } from "./learning_records";

export const coachingStateLabels: Record<string, string> = {
  proposed: "等学员确认时间",
  confirmed: "时间已确认",
  completed: "已完成辅导",
  cancelled: "已取消",
};

export function coachingStateLabel(status: string): string {
  return coachingStateLabels[status] ?? status;
}

export function isOpenSession(status: string): boolean {
  return status === "proposed" || status === "confirmed";
}

export interface CardControls {
  /** A proposed time that has passed: it can no longer be confirmed. */
  pastProposal: boolean;
  confirm: boolean;
  /** The assistant's result button: absent, shown disabled until the start, or usable. */
  recordResult: "none" | "waiting" | "ready";
  cancel: boolean;
}

export function cardControls(
  role: string,
  session: Pick<CoachingSessionRecord, "status" | "starts">,
  now: number,
): CardControls {
  const open = isOpenSession(session.status);
  const proposed = session.status === "proposed";
  const actor = role === "assistant" || role === "member";
  return {
    pastProposal: proposed && session.starts < now,
    confirm: role === "member" && proposed && session.starts > now,
    recordResult:
      role === "assistant" && session.status === "confirmed" ? (session.starts > now ? "waiting" : "ready") : "none",
    cancel: actor && open,
  };
}

/** A session row of the course messages is past once its start (plus its length, unless it is
 *  still only proposed) lies at or before the reference moment. */
export function isPastSession(
  session: { starts: number; duration: number; status: string },
  reference: number,
): boolean {
  const end = session.starts + (session.status === "proposed" ? 0 : session.duration * 60_000);
  return end <= reference;
}
