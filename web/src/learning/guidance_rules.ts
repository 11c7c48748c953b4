// Which questions a student sees with which guidance, and the assistant editor's baseline.
import type { FollowupRecord, GuidanceRecord } from "./learning_records";

const STUCK_PREFIX = "学员卡壳：";

export function questionText(title: string): string {
  return title.startsWith(STUCK_PREFIX) ? title.slice(STUCK_PREFIX.length) : title;
}

/** A follow-up's guidance records, highest version first. */
export function guidanceOf(followupId: string, guidance: readonly GuidanceRecord[]): GuidanceRecord[] {
  return guidance.filter((record) => record.followup_id === followupId).sort((a, b) => b.version - a.version);
}

export interface StudentQuestion {
  followup: FollowupRecord;
  /** The guidance that answers the current wording, if any. */
  current: GuidanceRecord | undefined;
  /** Every other record, highest version first. */
  earlier: GuidanceRecord[];
}

export function studentQuestions(
  followups: readonly FollowupRecord[],
  guidance: readonly GuidanceRecord[],
): StudentQuestion[] {
  return followups.flatMap((followup) => {
    const records = guidanceOf(followup.id, guidance);
    if (!followup.reason.startsWith("bottleneck:") && records.length === 0) return [];
    const answers = records[0]?.question === followup.title;
    return [{ followup, current: answers ? records[0] : undefined, earlier: answers ? records.slice(1) : records }];
  });
}

export interface GuidanceBaseline {
  question: string;
  version: number;
}

export function guidanceBaseline(followup: FollowupRecord, guidance: readonly GuidanceRecord[]): GuidanceBaseline {
  return { question: followup.title, version: guidanceOf(followup.id, guidance)[0]?.version ?? 0 };
}

export function isBaselineOutdated(
  baseline: GuidanceBaseline,
  followup: FollowupRecord,
  guidance: readonly GuidanceRecord[],
): boolean {
  const current = guidanceBaseline(followup, guidance);
  return current.question !== baseline.question || current.version !== baseline.version;
}
