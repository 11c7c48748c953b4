// The account area of the fake service: the login phone and its binding steps, the paged
// whole-account export with the personal items it lists, their deletion, the membership record
// under cost-based billing, the points ledger and membership-code redemption.
//
// Control through POST /__fake/account {phone?, fields}: `personal` {profiles, tasks, notes} (the
// records the export lists), `exportPageSize` (records per page, 50 at most), `fragmentChars`
// (splits each record's JSON text into fragments of that many characters), `membership` (the
// balance and plan of GET /api/membership), `ledger` (the entries of GET /api/credit-history),
// `me` (fields of GET /api/me: balance, billingBasis, newTaskRoute, devices, ...).
import { randomUUID } from "node:crypto";
import { check_challenge, is_record, json, once_per_request, refuse, signed_in } from "../contract.js";
import { masked_phone } from "../service_state.js";
import { shown } from "../task_progress.js";

const EXPORT_FORMAT = "selvane-account-export-v1";
const EXPORT_SECTIONS = ["account", "profiles", "tasks", "notes", "learning", "staff", "ledger", "audit"];
const LARGEST_PAGE = 50;
const PROOF_MS = 10 * 60_000;
const LEDGER_PAGE_SIZE = 10;
const DAY_MS = 86_400_000;

// Codes the demo service sells: a code opens or extends the tier by its days, once.
const CODES = {
  "SELVANE-STANDARD-30": { tier: "standard", days: 30 },
  "SELVANE-COACHING-90": { tier: "coaching", days: 90 },
};

function phone_status(account) {
  const bound = typeof account.phone === "string" && account.phone !== "";
  return {
    bound,
    maskedPhone: bound ? masked_phone(account.phone) : "",
    version: account.phoneVersion ?? 1,
    availablePurposes: account.phonePurposes ?? (bound ? ["change_old", "change_new"] : ["bind"]),
  };
}

// The demo account's personal records until a test sets its own.
function personal_of(account) {
  account.personal ??= {
    profiles: [{ id: `store-${account.id}`, name: account.name || "门店资料", created: 1_717_200_000_000 }],
    tasks: [
      {
        id: `task-${account.id}`,
        moduleId: "P01",
        result: "春季新品推广选题",
        status: "completed",
        created: 1_717_300_000_000,
      },
    ],
    notes: [
      {
        id: `note-${account.id}`,
        content: "直播开场要先讲清楚优惠",
        bottleneck: "开场留人",
        created: 1_717_400_000_000,
      },
    ],
  };
  return account.personal;
}

// Every section's records as export records: an id, and the record's JSON text in fragments.
function section_records(account, section) {
  const personal = personal_of(account);
  const documents = {
    account: [
      [`account:${account.id}`, { id: account.id, username: account.username, name: account.name, role: account.role }],
    ],
    profiles: personal.profiles.map((record) => [`profile:${record.id}`, { type: "profile", record }]),
    tasks: [...personal.tasks, ...(account.tasks ?? []).map(shown)].map((record) => [record.id, record]),
    notes: personal.notes.map((record) => [`note:${record.id}`, record]),
    learning: [],
    staff: [],
    ledger: (account.ledger ?? []).map((entry) => [`ledger:${entry.id}`, entry]),
    audit: [[`audit:${account.id}:sign-in`, { event: "sign-in", accountId: account.id }]],
  }[section];
  const size = account.fragmentChars ?? Infinity;
  return documents.flatMap(([id, document]) => {
    const text = JSON.stringify(document);
    const parts = Math.max(1, Math.ceil(text.length / size));
    return Array.from({ length: parts }, (_, index) => ({
      id,
      encoding: "utf8-json",
      part: index + 1,
      parts,
      data: text.slice(index * size, (index + 1) * size),
    }));
  });
}

function export_page(account, query) {
  const section = query.get("section");
  if (section === null) {
    return json(200, {
      format: EXPORT_FORMAT,
      section: "index",
      sections: EXPORT_SECTIONS,
      records: [],
      nextCursor: null,
    });
  }
  if (!EXPORT_SECTIONS.includes(section)) return refuse(400, "导出分区无效");
  const size = Math.min(LARGEST_PAGE, account.exportPageSize ?? LARGEST_PAGE);
  const start = query.has("cursor") ? Number(query.get("cursor")) : 0;
  const records = section_records(account, section);
  if (!Number.isInteger(start) || start <= 0 === query.has("cursor") || start > records.length) {
    return refuse(400, "导出进度无效，请重新开始导出。");
  }
  const end = start + size;
  return json(200, {
    format: EXPORT_FORMAT,
    section,
    records: records.slice(start, end),
    nextCursor: end < records.length ? String(end) : null,
  });
}

const DELETABLE = { profile: "profiles", task: "tasks", note: "notes" };

function delete_personal(account, body) {
  if (!is_record(body) || typeof body.requestId !== "string" || typeof body.id !== "string")
    return refuse(400, "删除请求无效");
  if (body.confirmed !== true) return refuse(400, "请先确认删除范围。");
  const list = DELETABLE[body.kind];
  if (!list) return refuse(400, "删除类型无效");
  const personal = personal_of(account);
  const found = personal[list].find((record) => record.id === body.id);
  if (!found) return refuse(404, "没有找到这条个人内容。", "PERSONAL_ITEM_NOT_FOUND");
  if (found.status === "running") return refuse(409, "任务尚未完成结算，暂不能删除。", "TASK_ACTIVE");
  personal[list] = personal[list].filter((record) => record !== found);
  return json(200, { deleted: true, requestId: body.requestId, id: body.id, kind: body.kind });
}

function membership_of(account, now) {
  return {
    balance: {
      membershipPaidUntil: null,
      monthly: { startsAt: null, endsAt: null, remainingPercent: 0 },
      addon: { expiresAt: null, remainingPercent: 0, remainingNanoCny: 0 },
      ...account.membership?.balance,
    },
    plan: {
      membershipPriceFen: 9900,
      periodDays: 30,
      addonPriceFen: 2950,
      addonGraceDays: 30,
      ...account.membership?.plan,
    },
    operations: account.membership?.operations ?? [],
    generatedAt: now,
  };
}

function ledger_page(account, query) {
  const entries = account.ledger ?? [];
  const pages = Math.max(1, Math.ceil(entries.length / LEDGER_PAGE_SIZE));
  const page = Math.min(pages, Math.max(1, Number(query.get("page")) || 1));
  return {
    total: entries.length,
    page,
    pages,
    items: entries.slice((page - 1) * LEDGER_PAGE_SIZE, page * LEDGER_PAGE_SIZE),
  };
}

function redeem(state, account, body) {
  if (!is_record(body) || typeof body.code !== "string" || body.code === "") return refuse(400, "请输入激活码");
  state.redeemed ??= new Set();
  const code = CODES[body.code];
  if (!code) return refuse(404, "激活码不存在", "CODE_NOT_FOUND");
  if (state.redeemed.has(body.code)) return refuse(409, "激活码已被使用", "CODE_USED");
  state.redeemed.add(body.code);
  const now = state.now();
  const from = account.tier === code.tier && account.expires > now ? account.expires : now;
  account.tier = code.tier;
  account.expires = from + code.days * DAY_MS;
  return json(200, { ok: true, tier: account.tier, expires: account.expires });
}

// A verified step's challenge: used once, then the binding or the proof of the old phone.
function phone_step(state, body, purpose, apply) {
  return once_per_request(state, body, () => {
    if (!is_record(body) || typeof body.requestId !== "string") return refuse(400, "请求无效");
    const { challenge, refusal } = check_challenge(state, body, purpose);
    if (refusal) return refusal;
    challenge.used = true;
    return apply(challenge);
  });
}

function bound_reply(account) {
  account.phoneVersion = (account.phoneVersion ?? 1) + 1;
  const { bound, maskedPhone, version } = phone_status(account);
  return json(200, { bound, maskedPhone, version });
}

export const routes = {
  "GET /api/account/phone": signed_in(({ session }) => json(200, phone_status(session.account))),

  "POST /api/account/phone/bind": signed_in(({ state, body, session }) =>
    phone_step(state, body, "bind", (challenge) => {
      session.account.phone = challenge.phone;
      return bound_reply(session.account);
    }),
  ),

  "POST /api/account/phone/verify-old": signed_in(({ state, body, session }) =>
    phone_step(state, body, "change_old", () => {
      state.phone_proofs ??= new Map();
      const proof = { verifiedChallengeId: randomUUID(), expiresAt: state.now() + PROOF_MS };
      state.phone_proofs.set(proof.verifiedChallengeId, { accountId: session.account.id, expiresAt: proof.expiresAt });
      return json(200, proof);
    }),
  ),

  // The change keeps the session that made it and ends the account's other sessions.
  "POST /api/account/phone/change": signed_in(({ state, body, session }) =>
    phone_step(state, body, "change_new", (challenge) => {
      const { account } = session;
      account.phone = challenge.phone;
      for (const [token, other] of state.sessions) {
        if (other.accountId === account.id && token !== session.token) state.sessions.delete(token);
      }
      return bound_reply(account);
    }),
  ),

  "GET /api/account/export": signed_in(({ session, query }) => export_page(session.account, query)),

  "POST /api/account/data/delete": signed_in(({ state, body, session }) =>
    once_per_request(state, body, () => delete_personal(session.account, body)),
  ),

  "GET /api/membership": signed_in(({ state, session }) => json(200, membership_of(session.account, state.now()))),

  "GET /api/credit-history": signed_in(({ session, query }) => json(200, ledger_page(session.account, query))),

  "POST /api/redeem": signed_in(({ state, body, session }) => redeem(state, session.account, body)),
};
