// The agents' code stock: the allocation form kept in the page's storage, the replies of the
// stock paths checked where they enter, and the small formats of the stock panel.
import { RequestError } from "../native/request_error";
import { is_number, is_record, is_text } from "../native/reply_guards";
import { read_code_record, type CodeTerms } from "./code_record";

export type AllocationKind = "purchase" | "trial";

export interface AllocationForm {
  reference: string;
  agentId: string;
  kind: AllocationKind;
  tier: string;
  duration: string;
  unit: "days" | "months";
  points: string;
  count: string;
  amount: string;
  paymentReference: string;
}

export interface StockBatch {
  reference: string;
  agent_name: string;
  kind: string;
  amount_cents: number | null;
  quantity: number;
  redeemed: number;
  created: number;
}

export interface TrialQuota {
  quota: number;
  used: number;
  remaining: number;
  version: number | string;
}

export interface StockPage {
  summary: { total: number; unredeemed: number; redeemed: number; historical: number };
  trial?: TrialQuota;
  batches: StockBatch[];
  hasMore: boolean;
}

export interface StockCode extends CodeTerms {
  status: string;
  redeemed_at?: number | null;
  customer_name?: string | null;
}

export interface BatchDetail {
  batch: { reference: string; agent_name: string; amount_cents: number | null; payment_reference?: string | null };
  codes: StockCode[];
}

export const STOCK_TIER_LABELS: Record<string, string> = { trial: "体验版", standard: "正式会员", coaching: "1v1私教" };
export const UNIT_LABELS: Record<string, string> = { days: "天", months: "个月" };

/** The membership lengths offered, as the form stores them. */
export const DURATIONS = [
  { value: "30:days", label: "30天" },
  { value: "3:months", label: "3个月" },
  { value: "6:months", label: "6个月" },
  { value: "12:months", label: "12个月" },
] as const;

export const ALLOCATION_KEY = "agent-allocation:";

export function fresh_allocation_form(agentId = ""): AllocationForm {
  return {
    reference: "ALLOC-" + crypto.randomUUID(),
    agentId,
    kind: "purchase",
    tier: "standard",
    duration: "30",
    unit: "days",
    points: "",
    count: "",
    amount: "",
    paymentReference: "",
  };
}

/** The stored form laid over a fresh one; anything without a text reference gives a fresh form. */
export function restore_allocation_form(stored: string | null): AllocationForm {
  const fresh = fresh_allocation_form();
  if (stored === null) return fresh;
  try {
    const value: unknown = JSON.parse(stored);
    if (!is_record(value) || typeof value.reference !== "string") return fresh;
    return { ...fresh, ...(value as Partial<AllocationForm>) };
  } catch {
    return fresh;
  }
}

export function read_stored_allocation(accountId: string): AllocationForm {
  try {
    return restore_allocation_form(localStorage.getItem(ALLOCATION_KEY + accountId));
  } catch {
    return fresh_allocation_form();
  }
}

export function store_allocation(accountId: string, form: AllocationForm): void {
  try {
    localStorage.setItem(ALLOCATION_KEY + accountId, JSON.stringify(form));
  } catch {
    // The form still works; only its survival across a reload is lost.
  }
}

/** A change of kind resets what belongs to the other kind. */
export function with_kind(form: AllocationForm, kind: AllocationKind): AllocationForm {
  return { ...form, kind, tier: kind === "trial" ? "trial" : "standard", amount: "", paymentReference: "" };
}

export function allocation_body(form: AllocationForm) {
  const trial = form.kind === "trial";
  return {
    reference: form.reference,
    agentId: form.agentId,
    kind: form.kind,
    tier: trial ? "trial" : form.tier,
    duration: Number(form.duration),
    unit: form.unit,
    points: Number(form.points),
    count: Number(form.count),
    amount: trial ? "" : form.amount,
    paymentReference: trial ? "" : form.paymentReference,
    confirmed: true,
  };
}

export function format_stock_amount(cents: number | null | undefined): string {
  if (cents === null || cents === undefined) return "免费配额";
  return (cents / 100).toFixed(2) + " 元";
}

const local_time = new Intl.DateTimeFormat("zh-CN", {
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

export function format_stock_time(time: unknown): string {
  return typeof time === "number" && Number.isFinite(time) ? local_time.format(new Date(time)) : "—";
}

const TEXT_REPLY_INVALID = "库存资料格式无效，请刷新库存。";
const refused_reply = () => new RequestError(TEXT_REPLY_INVALID, { retryable: true, outcomeUnknown: false });
const amount_of = (value: unknown): number | null => (is_number(value) ? value : null);

function read_batch(value: unknown): StockBatch | undefined {
  if (!is_record(value) || !is_text(value.reference)) return undefined;
  return {
    reference: value.reference,
    agent_name: is_text(value.agent_name) ? value.agent_name : "",
    kind: is_text(value.kind) ? value.kind : "",
    amount_cents: amount_of(value.amount_cents),
    quantity: is_number(value.quantity) ? value.quantity : 0,
    redeemed: is_number(value.redeemed) ? value.redeemed : 0,
    created: is_number(value.created) ? value.created : 0,
  };
}

function read_trial(value: unknown): TrialQuota | undefined {
  if (!is_record(value) || !is_number(value.quota) || !is_number(value.used) || !is_number(value.remaining)) {
    return undefined;
  }
  const version = is_number(value.version) || is_text(value.version) ? value.version : 0;
  return { quota: value.quota, used: value.used, remaining: value.remaining, version };
}

export function read_stock_page(reply: unknown): StockPage {
  if (!is_record(reply) || !is_record(reply.summary) || !Array.isArray(reply.batches)) throw refused_reply();
  const batches = reply.batches.map(read_batch);
  if (!batches.every((batch) => batch !== undefined)) throw refused_reply();
  const { summary } = reply;
  const count = (value: unknown) => (is_number(value) ? value : 0);
  return {
    summary: {
      total: count(summary.total),
      unredeemed: count(summary.unredeemed),
      redeemed: count(summary.redeemed),
      historical: count(summary.historical),
    },
    trial: read_trial(reply.trial),
    batches: batches as StockBatch[],
    hasMore: reply.hasMore === true,
  };
}

function read_code(value: unknown): StockCode | undefined {
  return read_code_record(value, (code) => ({
    status: is_text(code.status) ? code.status : "",
    redeemed_at: is_number(code.redeemed_at) ? code.redeemed_at : null,
    customer_name: is_text(code.customer_name) && code.customer_name !== "" ? code.customer_name : null,
  }));
}

export function read_batch_detail(reply: unknown): BatchDetail {
  if (!is_record(reply) || !is_record(reply.batch) || !Array.isArray(reply.codes)) throw refused_reply();
  const { batch } = reply;
  const codes = reply.codes.map(read_code);
  if (!is_text(batch.reference) || !codes.every((code) => code !== undefined)) throw refused_reply();
  return {
    batch: {
      reference: batch.reference,
      agent_name: is_text(batch.agent_name) ? batch.agent_name : "",
      amount_cents: amount_of(batch.amount_cents),
      payment_reference: is_text(batch.payment_reference) ? batch.payment_reference : null,
    },
    codes: codes as StockCode[],
  };
}

export function read_revealed_code(reply: unknown): string {
  if (!is_record(reply) || !is_text(reply.code) || reply.code === "") throw refused_reply();
  return reply.code;
}

export function stock_path(agentId: string, page: number): string {
  const query = new URLSearchParams();
  if (agentId !== "") query.set("agentId", agentId);
  query.set("page", String(page));
  return "/agent-stock?" + query.toString();
}

/** Staff allocate and look at every agent's stock; an agent sees only their own. */
export function is_stock_staff(role: string): boolean {
  return role === "technical" || role === "operations";
}

/** Whose stock the panel shows when it opens: staff see the agent of their stored allocation form. */
export function first_viewed_agent(account: { id: string; role: string }): string {
  return is_stock_staff(account.role) ? read_stored_allocation(account.id).agentId : account.id;
}

/** The stock read the panel makes when it opens. */
export function first_stock_path(account: { id: string; role: string }): string {
  return stock_path(first_viewed_agent(account), 1);
}
