// The staff area of the fake service: the management desk (people and codes), code issuing,
// points purchases, stopping an agent, the agents' code stock with batches, trial quotas and
// revealed codes, membership upgrades (points model), membership openings (cost-based model)
// and one-time password-recovery credentials.
//
// Every write names a business or batch reference: a repeat with the same reference and the same
// content is answered with the first reply and recorded once; the same reference with other
// content is refused. The desk's people are seeded on first use: two members (one managed by the
// demo account, so the demo account set to the role "agent" has a customer), an agent and a
// stopped agent. Set the signed-in account's role and billing model with POST /__fake/account
// {fields: {role, me: {billingBasis}}}.
import { randomBytes, randomUUID } from "node:crypto";
import { is_record, json, once_per_request, refuse, signed_in } from "../contract.js";
import { account_by_phone, add_account, DEMO_ACCOUNT } from "../service_state.js";
import { routes as account_routes } from "./account.js";

const DAY_MS = 86_400_000;
const PAGE_SIZE = 10;
const PRICES = { membership: 9900, addon: 2950 };
const TIERS = new Set(["trial", "standard", "coaching"]);
const HIGHER = { trial: ["standard", "coaching"], standard: ["coaching"] };

const is_headquarters = (account) => account.role === "technical" || account.role === "operations";
const status_of = (account) => account.status ?? "active";
const text = (value) => (typeof value === "string" ? value.trim() : "");
const whole = (value, least, most) => Number.isSafeInteger(value) && value >= least && value <= most;

// The area's own records, created with the first request after a reset.
function desk(state) {
  if (state.staff) return state.staff;
  const demo = account_by_phone(state, DEMO_ACCOUNT.phone);
  const now = state.now();
  add_account(state, {
    username: "wang",
    name: "王小店",
    tier: "trial",
    expires: now + 20 * DAY_MS,
    agentId: demo?.id,
  });
  add_account(state, { username: "li", name: "李老板", tier: "standard", expires: now - 5 * DAY_MS });
  add_account(state, { username: "zhao", name: "赵代理", role: "agent" });
  add_account(state, { username: "qian", name: "钱代理", role: "agent", status: "stopped" });
  state.staff = {
    codes: [], // {id, code, hint, tier, duration, unit, points, batch, agentId, redeemed_by, redeemed_at}
    issues: new Map(), // reference -> {signature, reply}
    purchases: new Map(),
    batches: new Map(), // reference -> batch
    allocations: new Map(), // reference -> {signature, reply}
    quotas: new Map(), // agentId -> {quota, version}
    quotaWrites: new Map(),
    upgrades: [],
    openings: new Map(),
    credentials: new Map(),
  };
  return state.staff;
}

// A write under a reference: the first one is applied, a repeat with the same content gets the
// same reply, other content under the same reference is refused.
function once_per_reference(records, reference, content, apply) {
  const signature = JSON.stringify(content);
  const earlier = records.get(reference);
  if (earlier) {
    return earlier.signature === signature
      ? earlier.reply
      : refuse(409, "该业务单号已用于另一笔业务，请核对原记录。", "REFERENCE_USED");
  }
  const reply = apply();
  if (reply.status < 400) records.set(reference, { signature, reply });
  return reply;
}

function make_code(records, fields) {
  const code = `SV-${randomBytes(6).toString("hex").toUpperCase()}`;
  const entry = { id: randomUUID(), code, hint: code.slice(-4), redeemed_by: null, redeemed_at: null, ...fields };
  records.codes.push(entry);
  return entry;
}

const staff_only = (handler) =>
  signed_in((context) =>
    is_headquarters(context.session.account)
      ? handler(context)
      : refuse(403, "仅总部工作人员可以办理。", "ROLE_REFUSED"),
  );
const desk_roles = (handler) =>
  signed_in((context) =>
    is_headquarters(context.session.account) || context.session.account.role === "agent"
      ? handler(context)
      : refuse(403, "当前身份不能查看业务管理。", "ROLE_REFUSED"),
  );

function person(account) {
  return {
    id: account.id,
    name: account.name ?? "",
    username: account.username,
    role: account.role,
    status: status_of(account),
    tier: account.tier,
    expires: typeof account.expires === "number" ? account.expires : null,
  };
}

const code_record = (code) => ({
  id: code.id,
  hint: code.hint,
  tier: code.tier,
  duration: code.duration,
  unit: code.unit,
  points: code.points,
  redeemed_by: code.redeemed_by,
});

function visible_codes(records, viewer) {
  return is_headquarters(viewer) ? records.codes : records.codes.filter((code) => code.agentId === viewer.id);
}

function management(state, viewer) {
  const records = desk(state);
  const all = [...state.accounts.values()];
  const accounts = is_headquarters(viewer)
    ? all.filter((account) => account.id !== viewer.id)
    : all.filter((account) => account.agentId === viewer.id);
  return { accounts: accounts.map(person), codes: visible_codes(records, viewer).map(code_record) };
}

function issue_codes(state, body) {
  const records = desk(state);
  const reference = text(body?.reference);
  if (!is_record(body) || reference.length < 3) return refuse(400, "请填写发码业务单号。");
  const { tier, duration, unit, points, count } = body;
  if (!TIERS.has(tier) || !whole(duration, 1, 366) || !["days", "months"].includes(unit))
    return refuse(400, "套餐或期限无效。");
  if (!whole(points, 1, 100000) || !whole(count, 1, 50)) return refuse(400, "积分或数量无效。");
  return once_per_reference(records.issues, reference, { tier, duration, unit, points, count }, () => {
    const codes = Array.from({ length: count }, () =>
      make_code(records, { tier, duration, unit, points, batch: null, agentId: null }),
    );
    return json(
      200,
      codes.map((code) => ({ id: code.id, code: code.code })),
    );
  });
}

function book_purchase(state, body) {
  const records = desk(state);
  const reference = text(body?.reference);
  if (!is_record(body) || reference === "") return refuse(400, "请填写收款凭据。");
  const member = state.accounts.get(body.accountId);
  if (!member || member.role !== "member" || status_of(member) !== "active") return refuse(404, "没有找到这位会员。");
  if (!whole(body.points, 1, 1_000_000)) return refuse(400, "购买积分无效。");
  return once_per_reference(records.purchases, reference, { accountId: member.id, points: body.points }, () => {
    const balance = { gift: 0, purchased: 0, learning: 0, ...member.me?.balance };
    balance.purchased += body.points;
    member.me = { ...member.me, balance };
    return json(200, { ok: true, accountId: member.id, balance });
  });
}

function stop_agent(state, body) {
  const agent = is_record(body) ? state.accounts.get(body.id) : undefined;
  if (!agent || agent.role !== "agent") return refuse(404, "没有找到这位代理。");
  agent.status = "stopped";
  for (const account of state.accounts.values()) if (account.agentId === agent.id) account.agentId = undefined;
  return json(200, { ok: true, id: agent.id, status: "stopped" });
}

// ---- agent stock

function trial_of(records, agentId) {
  const quota = records.quotas.get(agentId) ?? { quota: 20, version: 1 };
  const used = [...records.batches.values()]
    .filter((batch) => batch.agentId === agentId && batch.kind === "trial")
    .reduce((sum, batch) => sum + batch.quantity, 0);
  return { quota: quota.quota, used, remaining: Math.max(0, quota.quota - used), version: quota.version };
}

function batch_row(state, records, batch) {
  const codes = records.codes.filter((code) => code.batch === batch.reference);
  return {
    reference: batch.reference,
    agent_name: state.accounts.get(batch.agentId)?.name ?? "",
    kind: batch.kind,
    amount_cents: batch.amount_cents,
    quantity: batch.quantity,
    redeemed: codes.filter((code) => code.redeemed_by).length,
    created: batch.created,
  };
}

function stock_page(state, viewer, query) {
  const records = desk(state);
  const agentId = is_headquarters(viewer) ? (query.get("agentId") ?? "") : viewer.id;
  const page = Math.max(1, Number(query.get("page")) || 1);
  const batches = [...records.batches.values()]
    .filter((batch) => agentId === "" || batch.agentId === agentId)
    .sort((a, b) => b.created - a.created);
  const codes = records.codes.filter((code) => code.batch !== null && (agentId === "" || code.agentId === agentId));
  const historical =
    is_headquarters(viewer) && agentId === "" ? records.codes.filter((code) => code.batch === null).length : 0;
  const redeemed = codes.filter((code) => code.redeemed_by).length;
  return json(200, {
    summary: { total: codes.length, unredeemed: codes.length - redeemed, redeemed, historical },
    ...(agentId !== "" ? { trial: trial_of(records, agentId) } : {}),
    batches: batches.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE).map((batch) => batch_row(state, records, batch)),
    hasMore: batches.length > page * PAGE_SIZE,
  });
}

function may_see_batch(viewer, batch) {
  return is_headquarters(viewer) || batch.agentId === viewer.id;
}

function batch_detail(state, viewer, query) {
  const records = desk(state);
  const batch = records.batches.get(query.get("reference") ?? "");
  if (!batch || !may_see_batch(viewer, batch)) return refuse(404, "没有找到这个批次。", "BATCH_NOT_FOUND");
  return json(200, {
    batch: {
      reference: batch.reference,
      agent_name: state.accounts.get(batch.agentId)?.name ?? "",
      amount_cents: batch.amount_cents,
      payment_reference: batch.payment_reference,
    },
    codes: records.codes
      .filter((code) => code.batch === batch.reference)
      .map((code) => {
        const customer = code.redeemed_by ? state.accounts.get(code.redeemed_by) : undefined;
        const managed = customer && (is_headquarters(viewer) || customer.agentId === viewer.id);
        return {
          ...code_record(code),
          status: code.redeemed_by ? "redeemed" : "unredeemed",
          redeemed_at: code.redeemed_at,
          ...(managed ? { customer_name: customer.name } : {}),
        };
      }),
  });
}

const AMOUNT = /^[0-9]+(\.[0-9]{1,2})?$/;

function allocate(state, body) {
  const records = desk(state);
  if (!is_record(body) || body.confirmed !== true) return refuse(400, "请先核对本次分配。");
  const reference = text(body.reference);
  const agent = state.accounts.get(body.agentId);
  if (reference === "") return refuse(400, "缺少批次单号。");
  if (!agent || agent.role !== "agent" || status_of(agent) !== "active") return refuse(404, "请选择合作中的代理。");
  const trial = body.kind === "trial";
  if (!trial && body.kind !== "purchase") return refuse(400, "分配类型无效。");
  if (!TIERS.has(body.tier) || (trial && body.tier !== "trial")) return refuse(400, "套餐无效。");
  if (!whole(body.count, 1, 50) || !whole(body.points, 1, 100000) || !whole(body.duration, 1, 366)) {
    return refuse(400, "数量、积分或期限无效。");
  }
  if (!trial && (!AMOUNT.test(body.amount ?? "") || text(body.paymentReference).length < 3)) {
    return refuse(400, "请填写已核实的采购金额和凭据号。");
  }
  const { agentId, kind, tier, duration, unit, points, count, amount, paymentReference } = body;
  const content = { agentId, kind, tier, duration, unit, points, count, amount, paymentReference };
  return once_per_reference(records.allocations, reference, content, () => {
    if (trial && trial_of(records, agent.id).remaining < count)
      return refuse(409, "体验码配额不足。", "TRIAL_QUOTA_EXCEEDED");
    const batch = {
      reference,
      agentId: agent.id,
      kind,
      amount_cents: trial ? null : Math.round(Number(amount) * 100),
      payment_reference: trial ? null : paymentReference,
      quantity: count,
      created: state.now(),
    };
    records.batches.set(reference, batch);
    for (let i = 0; i < count; i += 1)
      make_code(records, { tier, duration, unit, points, batch: reference, agentId: agent.id });
    return json(200, { ok: true, reference, quantity: count });
  });
}

function set_quota(state, body) {
  const records = desk(state);
  const agent = is_record(body) ? state.accounts.get(body.agentId) : undefined;
  const reference = text(body?.reference);
  if (!agent || agent.role !== "agent") return refuse(404, "请先选择一位代理。");
  if (reference === "" || !whole(body.quota, 0, 100000)) return refuse(400, "配额无效。");
  return once_per_reference(
    records.quotaWrites,
    reference,
    { agentId: agent.id, quota: body.quota, expectedVersion: body.expectedVersion },
    () => {
      const current = trial_of(records, agent.id);
      if (body.expectedVersion !== current.version)
        return refuse(409, "配额已被其他人修改，请刷新库存后再调整。", "QUOTA_CHANGED");
      if (body.quota < current.used) return refuse(400, "配额不能少于已分配数量。");
      records.quotas.set(agent.id, { quota: body.quota, version: current.version + 1 });
      return json(200, trial_of(records, agent.id));
    },
  );
}

function reveal(state, viewer, body) {
  const records = desk(state);
  const code = records.codes.find((entry) => entry.id === body?.codeId && entry.batch !== null);
  const batch = code ? records.batches.get(code.batch) : undefined;
  if (!code || !batch || !may_see_batch(viewer, batch)) return refuse(404, "没有找到这张激活码。");
  if (code.redeemed_by) return refuse(409, "这张激活码已兑换。");
  return json(200, { code: code.code });
}

// ---- membership upgrades (points model)

function upgrade_history(state, query) {
  const records = desk(state);
  const accountId = query.get("accountId") ?? "";
  const reference = query.get("reference");
  const items = records.upgrades
    .filter((record) => record.account_id === accountId && (reference === null || record.reference === reference))
    .sort((a, b) => b.created - a.created);
  return json(200, { items: items.slice(0, 50), hasMore: items.length > 50 });
}

function upgrade(state, operator, body) {
  const records = desk(state);
  if (!is_record(body) || body.confirmed !== true) return refuse(400, "请先核对升级方案。");
  const member = state.accounts.get(body.accountId);
  if (!member || member.role !== "member") return refuse(404, "没有找到这位会员。");
  const reference = text(body.reference);
  const earlier = records.upgrades.find((record) => record.reference === reference);
  const fields = ["accountId", "tier", "expires", "giftPoints", "reason", "expectedTier", "expectedExpires"];
  const same = (record) =>
    record.account_id === body.accountId &&
    record.after_tier === body.tier &&
    record.after_expires === body.expires &&
    record.gift_points === body.giftPoints &&
    record.reason === body.reason &&
    record.before_tier === body.expectedTier &&
    record.before_expires === body.expectedExpires;
  if (earlier)
    return same(earlier)
      ? json(200, { ...pick(body, fields), id: earlier.id })
      : refuse(409, "该业务单号已用于其他升级方案。", "REFERENCE_USED");
  const current = typeof member.expires === "number" ? member.expires : 0;
  if (member.tier !== body.expectedTier || current !== body.expectedExpires) {
    return refuse(409, "会员资料已变化，请更新会员资料后重新核对。", "MEMBER_CHANGED");
  }
  if (!(HIGHER[member.tier] ?? []).includes(body.tier)) return refuse(400, "请选择更高的套餐。");
  if (!Number.isSafeInteger(body.expires) || body.expires < current || body.expires <= state.now()) {
    return refuse(400, "新到期时间不能缩短当前会员期限。");
  }
  if (!whole(body.giftPoints, 0, 100000) || reference.length < 3 || text(body.reason).length < 3)
    return refuse(400, "升级资料不完整。");
  const record = {
    id: randomUUID(),
    account_id: member.id,
    reference,
    before_tier: member.tier,
    before_expires: current,
    after_tier: body.tier,
    after_expires: body.expires,
    gift_points: body.giftPoints,
    reason: body.reason,
    created: state.now(),
    operator_name: operator.name ?? "",
  };
  records.upgrades.push(record);
  member.tier = body.tier;
  member.expires = body.expires;
  return json(200, { ...pick(body, fields), id: record.id });
}

function pick(body, fields) {
  return Object.fromEntries(fields.map((field) => [field, body[field]]));
}

// ---- membership openings (cost-based model)

function open_membership(state, operator, body) {
  const records = desk(state);
  if (!is_record(body) || body.paymentConfirmed !== true) return refuse(400, "请先确认人工实收。");
  const member = state.accounts.get(body.accountId);
  if (!member || member.role !== "member" || status_of(member) !== "active") return refuse(404, "没有找到这位客户。");
  if (!Object.hasOwn(PRICES, body.kind)) return refuse(400, "办理项目无效。");
  const reference = text(body.reference);
  const reason = text(body.reason);
  if (reference === "" || reason === "") return refuse(400, "请填写业务单号和备注。");
  return once_per_reference(records.openings, reference, { accountId: member.id, kind: body.kind, reason }, () => {
    const now = state.now();
    const membership = (member.membership ??= {});
    const balance = (membership.balance = { ...membership.balance });
    let expiresAt;
    if (body.kind === "membership") {
      const from = Math.max(now, balance.membershipPaidUntil ?? 0);
      expiresAt = from + 30 * DAY_MS;
      balance.membershipPaidUntil = expiresAt;
      balance.monthly = { startsAt: from, endsAt: expiresAt, remainingPercent: 100 };
    } else {
      expiresAt = Math.max(now, balance.membershipPaidUntil ?? 0) + 30 * DAY_MS;
      balance.addon = { expiresAt, remainingPercent: 100, remainingNanoCny: 1 };
    }
    const operation = {
      id: randomUUID(),
      kind: body.kind,
      price_fen: PRICES[body.kind],
      reference,
      reason,
      created: now,
      operator: operator.id,
    };
    membership.operations = [operation, ...(membership.operations ?? [])].slice(0, 100);
    return json(200, { kind: body.kind, priceFen: PRICES[body.kind], expiresAt });
  });
}

// GET /api/membership: a member's own record as the account area answers it, or, for
// headquarters staff naming ?accountId=, that customer's record.
function membership(context) {
  const own = account_routes["GET /api/membership"];
  const accountId = context.query.get("accountId");
  if (accountId === null) return own(context);
  if (!is_headquarters(context.session.account)) return refuse(403, "仅总部工作人员可以查看客户额度。");
  const member = context.state.accounts.get(accountId);
  if (!member || member.role !== "member") return refuse(404, "没有找到这位客户。");
  return own({ ...context, session: { ...context.session, account: member } });
}

// ---- password recovery

function issue_recovery(state, operator, body) {
  const records = desk(state);
  if (!is_record(body) || body.confirmed !== true || typeof body.requestId !== "string") return refuse(400, "请求无效");
  if (body.currentPassword !== operator.password) return refuse(403, "当前密码不正确。", "CURRENT_PASSWORD_INVALID");
  const target = [...state.accounts.values()].find((account) => account.username === body.username);
  if (!target || target.id === operator.id) return refuse(404, "没有找到这个账号。");
  const credential = {
    id: randomUUID(),
    username: target.username,
    token: randomBytes(12).toString("base64url"),
    expires: state.now() + DAY_MS,
  };
  records.credentials.set(credential.id, credential);
  return json(200, credential);
}

export const routes = {
  "GET /api/management": desk_roles(({ state, session }) => json(200, management(state, session.account))),
  "POST /api/codes": staff_only(({ state, body }) => issue_codes(state, body)),
  "POST /api/purchase": staff_only(({ state, body }) => book_purchase(state, body)),
  "POST /api/agent/stop": staff_only(({ state, body }) => stop_agent(state, body)),
  "GET /api/agent-stock": desk_roles(({ state, session, query }) => stock_page(state, session.account, query)),
  "GET /api/agent-stock/batch": desk_roles(({ state, session, query }) => batch_detail(state, session.account, query)),
  "POST /api/agent-stock/allocate": staff_only(({ state, body }) => allocate(state, body)),
  "POST /api/agent-stock/quota": staff_only(({ state, body }) => set_quota(state, body)),
  "POST /api/agent-stock/reveal": desk_roles(({ state, session, body }) => reveal(state, session.account, body)),
  "GET /api/membership-upgrades": staff_only(({ state, query }) => upgrade_history(state, query)),
  "POST /api/membership-upgrade": staff_only(({ state, session, body }) => upgrade(state, session.account, body)),
  "POST /api/membership/open": staff_only(({ state, session, body }) => open_membership(state, session.account, body)),
  "GET /api/membership": signed_in(membership),
  "POST /api/password-recovery/issue": staff_only(({ state, session, body }) =>
    once_per_request(state, body, () => issue_recovery(state, session.account, body)),
  ),
  "POST /api/password-recovery/revoke": staff_only(({ state, body }) => {
    const records = desk(state);
    if (!is_record(body) || !records.credentials.delete(body.id)) return refuse(404, "这份凭据已失效。");
    return json(200, { ok: true });
  }),
};
