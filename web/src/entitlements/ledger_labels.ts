import { is_record } from "../native/reply_guards";
// How the points ledger names its entries, their states and their changes.

export interface LedgerDetail {
  id: string;
  kind?: string;
  reason?: string;
  delta: number;
  created?: number;
}

export interface LedgerEntry {
  id: string;
  title: string;
  created?: number;
  status?: string | null;
  delta: number;
  taskId?: string | null;
  details: LedgerDetail[];
}

export interface LedgerPage {
  total: number;
  page: number;
  pages: number;
  items: LedgerEntry[];
}

export const BALANCE_KIND_LABELS: Record<string, string> = {
  gift: "套餐赠送积分",
  purchased: "购买积分",
  learning: "课程学习额度",
};

export const MOVEMENT_LABELS: Record<string, string> = {
  发放: "额度发放",
  预留: "预留额度",
  成功结算: "完成结算（不重复扣分）",
  失败释放: "退回预留额度",
  取消释放: "取消生成退回额度",
  grant: "额度发放",
  purchase: "购买入账",
  reserve: "预留额度",
  settle: "完成结算",
  refund: "退回额度",
};

const STATE_LABELS: Record<string, string> = {
  completed: "已完成",
  failed: "未完成，预留额度已退回",
  cancelled: "已取消，预留额度已退回",
};

const label_of = (table: Record<string, string>, key: unknown) =>
  typeof key === "string" && Object.hasOwn(table, key) ? table[key] : undefined;

/** A movement's label; a value outside the table is shown as it came. */
export function movement_label(key: unknown): string {
  return label_of(MOVEMENT_LABELS, key) ?? (typeof key === "string" ? key : "");
}

/** A balance kind's label; an unknown kind has none. */
export function balance_kind_label(kind: unknown): string {
  return label_of(BALANCE_KIND_LABELS, kind) ?? "";
}

export function entry_state_label(status: unknown): string {
  if (typeof status !== "string" || status === "") return "已入账";
  return label_of(STATE_LABELS, status) ?? "处理中，额度暂时占用";
}

/** "+" before a positive amount. */
export function signed_amount(delta: number): string {
  return (delta > 0 ? "+" : "") + delta;
}

/** The entry's change with its unit: learning credit when every movement is of that kind. */
export function entry_change_text(entry: Pick<LedgerEntry, "delta" | "details">): string {
  const learning = entry.details.length > 0 && entry.details.every((detail) => detail.kind === "learning");
  return signed_amount(entry.delta) + (learning ? " 点学习额度" : " 积分");
}

export function ledger_time(time: unknown): string {
  if (typeof time !== "number" || !Number.isFinite(time)) return "";
  return new Date(time).toLocaleString("zh-CN", { hourCycle: "h23" });
}

const whole = (value: unknown): value is number => Number.isInteger(value);

function read_detail(value: unknown): LedgerDetail | null {
  if (!is_record(value) || !whole(value.delta)) return null;
  return {
    id: String(value.id ?? ""),
    kind: typeof value.kind === "string" ? value.kind : undefined,
    reason: typeof value.reason === "string" ? value.reason : undefined,
    delta: value.delta,
    created: typeof value.created === "number" ? value.created : undefined,
  };
}

function read_entry(value: unknown): LedgerEntry | null {
  if (!is_record(value) || (typeof value.id !== "string" && typeof value.id !== "number") || !whole(value.delta)) {
    return null;
  }
  const details = Array.isArray(value.details) ? value.details.map(read_detail) : [];
  if (details.includes(null)) return null;
  return {
    id: String(value.id),
    title: typeof value.title === "string" ? value.title : "",
    created: typeof value.created === "number" ? value.created : undefined,
    status: typeof value.status === "string" ? value.status : null,
    delta: value.delta,
    taskId: typeof value.taskId === "string" && value.taskId !== "" ? value.taskId : null,
    details: details as LedgerDetail[],
  };
}

const TEXT_LEDGER_MALFORMED = "积分记录格式无效，请稍后重新读取。";

/** Checks a GET /credit-history reply where it enters the page. */
export function read_ledger_page(reply: unknown): LedgerPage {
  if (
    !is_record(reply) ||
    !whole(reply.total) ||
    !whole(reply.page) ||
    !whole(reply.pages) ||
    !Array.isArray(reply.items)
  ) {
    throw new Error(TEXT_LEDGER_MALFORMED);
  }
  const items = reply.items.map(read_entry);
  if (items.includes(null)) throw new Error(TEXT_LEDGER_MALFORMED);
  return { total: reply.total, page: reply.page, pages: reply.pages, items: items as LedgerEntry[] };
}
