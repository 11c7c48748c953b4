// The deletion of one personal item counts as done only on a receipt that names exactly what was sent.
import type { PersonalItemKind } from "../privacy/record_fragment_assembler";

export interface DeletionRequest {
  kind: PersonalItemKind;
  id: string;
  requestId: string;
  confirmed: true;
}

export function receipt_matches(reply: unknown, sent: DeletionRequest): boolean {
  if (typeof reply !== "object" || reply === null) return false;
  const receipt = reply as Record<string, unknown>;
  return (
    receipt.deleted === true &&
    receipt.requestId === sent.requestId &&
    receipt.id === sent.id &&
    receipt.kind === sent.kind
  );
}

export const SCOPE_TEXTS: Record<PersonalItemKind, string> = {
  profile: "这会连同该门店与账号的关联任务、快照、草稿及截图一并删除。",
  note: "这会删除所选笔记及其历史、草稿，以及实际引用这条笔记的任务、快照和卡点跟进内容；其他笔记、无关成果和共享课程教学正文保留。",
  task: "这会删除所选任务，以及实际引用其内容的后续任务、对应输入、成果和个人快照；无关成果保留。",
};

export const KIND_SECTIONS: Record<PersonalItemKind, string> = { profile: "profiles", task: "tasks", note: "notes" };
