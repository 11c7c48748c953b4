import { is_record } from "../native/reply_guards";
// Staff opening a cost-based membership or an add-on: the plan kept in the page's storage
// before it is sent, the kinds with their names, and the amounts as recorded.

export type OpeningKind = "membership" | "addon";

export interface OpeningBody {
  accountId: string;
  kind: OpeningKind;
  reference: string;
  reason: string;
  paymentConfirmed: true;
}

export interface OpeningPlan {
  body: OpeningBody;
  memberName: string;
}

export interface OpeningReceipt {
  memberName: string;
  kind: string;
  priceFen: number | null;
  reference: string;
  expiresAt: number | null;
}

export const OPENING_KINDS: Record<OpeningKind, { option: string; review: string; record: string }> = {
  membership: { option: "基础会员 · ¥99／30 天", review: "基础会员开通／续费", record: "基础会员" },
  addon: { option: "加量包 · ¥30／份", review: "加量包", record: "加量包" },
};

export const FALLBACK_PRICES: Record<OpeningKind, number> = { membership: 9900, addon: 3000 };

export const OPENING_PENDING_KEY = "selvane-cost-membership-pending:";

export function kind_record_name(kind: string): string {
  return kind === "membership" || kind === "addon" ? OPENING_KINDS[kind].record : kind;
}

function is_opening_plan(value: unknown): value is OpeningPlan {
  if (!is_record(value) || !is_record(value.body)) return false;
  const { body } = value;
  return (
    typeof body.accountId === "string" &&
    typeof body.reference === "string" &&
    typeof body.reason === "string" &&
    (body.kind === "membership" || body.kind === "addon") &&
    body.paymentConfirmed === true
  );
}

/** The stored plan of this operator, or nothing when none is stored or it is not a plan. */
export function read_pending_opening(operatorId: string): OpeningPlan | null {
  try {
    const stored = localStorage.getItem(OPENING_PENDING_KEY + operatorId);
    if (stored === null) return null;
    const value: unknown = JSON.parse(stored);
    if (!is_opening_plan(value)) return null;
    return { body: value.body, memberName: typeof value.memberName === "string" ? value.memberName : "" };
  } catch {
    return null;
  }
}

export function store_pending_opening(operatorId: string, plan: OpeningPlan): void {
  try {
    localStorage.setItem(OPENING_PENDING_KEY + operatorId, JSON.stringify(plan));
  } catch {
    // Without storage the plan still stays on screen until its outcome is known.
  }
}

export function forget_pending_opening(operatorId: string): void {
  try {
    localStorage.removeItem(OPENING_PENDING_KEY + operatorId);
  } catch {
    // Nothing more can be done; a stale record only brings the re-check back.
  }
}

const number_or_null = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;

/** The receipt of POST /membership/open: the reply's kind, price and validity with the plan's
 *  reference and customer. */
export function opening_receipt(reply: unknown, plan: OpeningPlan): OpeningReceipt {
  const fields = is_record(reply) ? reply : {};
  return {
    memberName: plan.memberName,
    kind: typeof fields.kind === "string" ? fields.kind : plan.body.kind,
    priceFen: number_or_null(fields.priceFen),
    reference: plan.body.reference,
    expiresAt: number_or_null(fields.expiresAt),
  };
}
