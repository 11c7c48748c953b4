// The service contract as far as the interface and the native gateway rely on it: status,
// sign-in and sign-out with the session cookie, the signed-in account, SMS challenges,
// registration and password reset, the business profile gate, AI consent, generation tasks,
// and the account deletion with its status query.
// Each handler answers { status, body, headers }.
import { randomUUID } from "node:crypto";
import {
  account_by_phone,
  add_account,
  end_sessions_of,
  last_challenge_for,
  masked_phone,
  open_session,
  send_challenge,
  session_of,
  SESSION_COOKIE,
  SESSION_SECONDS,
} from "./service_state.js";
import { progress_to, read_task, shown, tasks_of } from "./task_progress.js";

const PHONE_RULE = /^(?:\+86)?1[3-9]\d{9}$/;
const CHALLENGE_PURPOSES = new Set(["login", "register", "recover", "bind", "change_old", "change_new"]);
// The phone-binding steps of a signed-in account; the old phone's step is sent to the bound phone.
const PHONE_PURPOSES = new Set(["bind", "change_old", "change_new"]);
const LOGIN_FORBIDDEN_FIELDS = ["username", "method", "challengeId", "code", "replace", "device"];

export const AI_NOTICE = Object.freeze({
  version: "2024-11",
  providerId: "volcengine-ark",
  providerName: "火山方舟",
  providerContact: "service@volcengine.com",
  purposes: ["生成选题、脚本与经营建议"],
  dataCategories: ["任务填写内容", "门店资料"],
  processingMethod: "仅在提交任务时发送",
  serviceUse: { advertising: false, training: false },
  providerRetention: { status: "verified", description: "服务方在完成处理后 30 天内删除。" },
  providerPrivacyUrl: "https://www.volcengine.com/docs/privacy",
  providerTermsUrl: "https://www.volcengine.com/docs/terms",
});

export const json = (status, body, headers = {}) => ({ status, body, headers });
export const refuse = (status, error, code, details) =>
  json(status, { error, ...(code ? { code } : {}), ...(details ? { details } : {}) });

function session_cookie(token, max_age) {
  return `${SESSION_COOKIE}=${token}; Path=/; Max-Age=${max_age}; HttpOnly; Secure; SameSite=Lax`;
}

function account_summary(account) {
  return { id: account.id, username: account.username };
}

export function is_record(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A repeated request identifier gets the first reply again; the service never applies it twice.
// Most writes carry it as `requestId`, task submissions as `idem`.
export function once_per_request(state, body, apply, key = "requestId") {
  const id = is_record(body) && typeof body[key] === "string" ? `${key}:${body[key]}` : undefined;
  if (id && state.answered.has(id)) return state.answered.get(id);
  const reply = apply();
  if (id && reply.status < 500) state.answered.set(id, reply);
  return reply;
}

// The service keeps numbers without the country prefix; either form names the same account.
export function normal_phone(value) {
  return typeof value === "string" ? value.trim().replace(/^\+86/, "") : "";
}

const SESSION_GONE = () => refuse(401, "登录已失效，请重新登录。");

// A route that needs a signed-in session: without one it answers 401.
export const signed_in = (handler) => (context) => (context.session ? handler(context) : SESSION_GONE());

function consent_record(account) {
  const consent = account.consent ?? { state: "required" };
  const outdated = consent.state === "accepted" && consent.acceptedVersion !== AI_NOTICE.version;
  return {
    state: outdated ? "outdated" : consent.state,
    ...(consent.acceptedVersion ? { acceptedVersion: consent.acceptedVersion } : {}),
    notice: AI_NOTICE,
  };
}

export function has_current_consent(account) {
  return account.consent?.state === "accepted" && account.consent.acceptedVersion === AI_NOTICE.version;
}

// An account's profile counts as complete once the account has a nickname: the demo account has
// one, a newly registered account does not and stays on the first-use profile page.
function business_profile(account) {
  const ready = typeof account.name === "string" && account.name.trim() !== "";
  return {
    profileId: `profile-${account.id}`,
    version: 1,
    ready,
    profile: { industry: ready ? "餐饮" : "", targetAudience: "", primaryServices: "" },
    platforms: [],
  };
}

export function check_challenge(state, body, purpose) {
  const challenge = state.challenges.get(body.challengeId);
  if (!challenge || challenge.purpose !== purpose || challenge.used) {
    return { refusal: refuse(400, "验证码无效，请重新获取。", "SMS_CHALLENGE_INVALID") };
  }
  if (challenge.expiresAt <= state.now()) {
    return { refusal: refuse(400, "验证码已过期，请重新获取。", "SMS_CHALLENGE_EXPIRED") };
  }
  if (body.code !== challenge.code) return { refusal: refuse(400, "验证码不正确。", "SMS_CODE_INVALID") };
  return { challenge };
}

// What the phone-binding steps check before a code is sent: the current password for binding and
// for the old phone, the old phone's fresh proof for the new phone.
function phone_step_refusal(state, body, account) {
  if (body.purpose === "change_new") {
    const proof = state.phone_proofs?.get(body.verifiedChallengeId);
    if (!proof || proof.accountId !== account.id || proof.expiresAt <= state.now()) {
      return refuse(400, "旧手机号验证已失效，请重新开始换绑。", "PHONE_PROOF_INVALID");
    }
    return undefined;
  }
  if (body.purpose === "bind" && account.phone) return refuse(409, "账号已绑定手机号。", "PHONE_ALREADY_BOUND");
  if (body.purpose === "change_old" && !account.phone) return refuse(409, "账号尚未绑定手机号。", "PHONE_NOT_BOUND");
  if (body.currentPassword !== account.password) return refuse(403, "当前密码不正确。", "CURRENT_PASSWORD_INVALID");
  return undefined;
}

function password_refusal(password) {
  if (typeof password !== "string") return refuse(400, "请设置密码。");
  const length = password.trim().length;
  if (length < 6) return refuse(400, "密码至少6位");
  if (length > 15) return refuse(400, "密码最多15位，请缩短后重试");
  return undefined;
}

function device_refusal(body) {
  if (typeof body.deviceId !== "string" || body.deviceId === "" || typeof body.platform !== "string") {
    return refuse(400, "缺少设备信息，请使用安装版登录。", "DEVICE_REQUIRED");
  }
  return undefined;
}

const DELETION_DAYS = 15;
const BACKUP_DAYS = 30;
const LIFECYCLE_TERMS = Object.freeze({
  state: "active",
  canDelete: true,
  deadlineCommitmentPublished: true,
  onlineDeletionDays: DELETION_DAYS,
  backupAfterOnlineDays: BACKUP_DAYS,
  totalDeletionDays: DELETION_DAYS + BACKUP_DAYS,
  backupRetentionVerified: true,
});
const RECEIPT_TOKEN = /^[A-Za-z0-9_-]{43}$/;
const REQUEST_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

// The status object the service answers for a deletion, by its receipt.
function deletion_status(deletion) {
  return {
    requestId: deletion.requestId,
    state: "accepted",
    requestedAt: deletion.requestedAt,
    onlineDueAt: deletion.requestedAt + DELETION_DAYS * 86_400_000,
    onlineErasedAt: null,
    backupPurgeDueAt: null,
    backupStatus: "pending",
    deadlineCommitmentPublished: true,
  };
}

// The business profile saved through POST /api/business-profile is the account's first profile in
// GET /api/me, under its own identifier; the profiles a test set stay behind it.
function profiles_of(account) {
  const set = account.me?.profiles ?? [];
  const saved = account.businessProfile;
  if (!saved) return set;
  const own = { id: saved.profileId, name: account.name, data: saved.profile };
  return [own, ...set.filter((profile) => profile.id !== own.id)];
}

// What a generated task's result says: one fixed sentence and the values it was given.
function generated_text(input) {
  const values = is_record(input) ? Object.values(input).filter((value) => typeof value === "string") : [];
  return ["今天教你挑选适合自己的火锅锅底。", ...values].join("\n");
}

// Task creations of other routes, by the body's `route`: handler(context) answering a reply.
export const task_creators = new Map();

export const routes = {
  "GET /api/status": ({ session }) =>
    json(200, {
      authenticated: Boolean(session),
      smsRegistrationAvailable: true,
      smsRegistrationAiConsentVersion: 1,
      aiNotice: AI_NOTICE,
      screenshotRecognition: false,
      generationMode: "simulation",
      model: "simulation",
      releaseChannel: "stable",
      // Set per account through the control endpoint, e.g. { screenshotRecognition: true }.
      ...session?.account.status,
    }),

  "POST /api/login": ({ state, body }) => {
    if (!is_record(body)) return refuse(400, "登录请求无效");
    if (LOGIN_FORBIDDEN_FIELDS.some((field) => field in body)) return refuse(400, "请使用手机号和密码登录");
    const device = device_refusal(body);
    if (device) return device;
    const account = typeof body.phone === "string" ? account_by_phone(state, normal_phone(body.phone)) : undefined;
    if (!account || account.password !== body.password) {
      return refuse(401, "手机号或密码不正确。", "INVALID_CREDENTIALS");
    }
    const token = open_session(state, account, { deviceId: body.deviceId, platform: body.platform });
    return json(
      200,
      { ok: true, account: account_summary(account) },
      { "Set-Cookie": session_cookie(token, SESSION_SECONDS) },
    );
  },

  "POST /api/logout": ({ state, session }) => {
    if (session) state.sessions.delete(session.token);
    return json(200, { ok: true }, { "Set-Cookie": session_cookie("", 0) });
  },

  "GET /api/me": signed_in(({ session }) => {
    const { account } = session;
    return json(200, {
      account: {
        ...account_summary(account),
        name: account.name,
        role: account.role,
        tier: account.tier,
        expires: account.expires ?? null,
      },
      modules: [],
      notices: [],
      needsCredentialSetup: false,
      newTaskRoute: "tools",
      billingBasis: "points",
      courseChoices: [],
      // Set through the control endpoint: newTaskRoute, billingBasis, modules, profiles, ...
      ...account.me,
      profiles: profiles_of(account),
    });
  }),

  "GET /api/account/lifecycle": signed_in(() => json(200, LIFECYCLE_TERMS)),

  // A new password for the signed-in account: the current one is asked for unless the account still
  // has to set its sign-in details. Other sessions stay signed in.
  "POST /api/credentials": signed_in(({ body, session }) => {
    if (!is_record(body)) return refuse(400, "请求无效");
    const device = typeof body.deviceId === "string" && body.deviceId !== "" ? undefined : device_refusal({});
    if (device) return device;
    const { account } = session;
    if (!account.me?.needsCredentialSetup && body.currentPassword !== account.password) {
      return refuse(403, "当前密码不正确。", "CURRENT_PASSWORD_INVALID");
    }
    const weak = password_refusal(body.password);
    if (weak) return weak;
    if (body.password !== body.confirmPassword) return refuse(400, "两次输入的密码不一致");
    account.password = body.password;
    return json(200, { ok: true });
  }),

  // A saved profile (the workflow area's POST /api/business-profile) replaces the derived one.
  "GET /api/business-profile": signed_in(({ session }) =>
    json(200, session.account.businessProfile ?? business_profile(session.account)),
  ),

  "GET /api/ai-consent": signed_in(({ session }) => json(200, consent_record(session.account))),

  "POST /api/ai-consent": signed_in(({ state, body, session }) =>
    once_per_request(state, body, () => {
      if (!is_record(body) || typeof body.requestId !== "string") return refuse(400, "请求无效");
      const { account } = session;
      if (body.action === "accept") {
        if (body.version !== AI_NOTICE.version) {
          return refuse(409, "AI 使用说明已更新，请重新阅读。", "AI_CONSENT_OUTDATED");
        }
        account.consent = { state: "accepted", acceptedVersion: AI_NOTICE.version };
      } else if (body.action === "withdraw") {
        account.consent = { state: "withdrawn", acceptedVersion: account.consent?.acceptedVersion };
      } else {
        return refuse(400, "同意操作无效");
      }
      return json(200, consent_record(account));
    }),
  ),

  "GET /api/tasks": signed_in(({ state, session }) =>
    json(
      200,
      tasks_of(session.account).map((task) => read_task(state, session.account, task)),
    ),
  ),

  // A generation task: refused without current AI consent, recorded once per `idem`. A body
  // naming a `route` goes to the area that registered that route in `task_creators`.
  "POST /api/tasks": signed_in(
    (context) =>
      task_creators.get(is_record(context.body) ? context.body.route : undefined)?.(context) ??
      once_per_request(
        context.state,
        context.body,
        () => {
          const { state, body, session } = context;
          if (!is_record(body) || typeof body.idem !== "string" || typeof body.moduleId !== "string") {
            return refuse(400, "任务请求无效");
          }
          const { account } = session;
          if (!has_current_consent(account)) {
            return refuse(403, "请先阅读并明确同意当前 AI 使用说明。", "AI_CONSENT_REQUIRED");
          }
          const task = {
            id: randomUUID(),
            module_id: body.moduleId,
            profile_id: body.profileId,
            kind: body.kind === "revise" ? "revise" : "tool",
            status: "queued",
            input: is_record(body.input) ? body.input : {},
            created: state.now(),
            idem: body.idem,
            advance: progress_to(generated_text(body.input)),
            ...(typeof body.sourceId === "string" ? { source_id: body.sourceId } : {}),
            ...(typeof body.enrollmentId === "string" ? { enrollment_id: body.enrollmentId } : {}),
          };
          account.tasks = [task, ...(account.tasks ?? [])];
          return json(200, shown(task));
        },
        "idem",
      ),
  ),

  "POST /api/sms/challenges": ({ state, body, session }) =>
    once_per_request(state, body, () => {
      if (!is_record(body) || typeof body.requestId !== "string") return refuse(400, "请求无效");
      const device = device_refusal(body);
      if (device) return device;
      if (!CHALLENGE_PURPOSES.has(body.purpose)) return refuse(400, "验证码用途无效");
      if (PHONE_PURPOSES.has(body.purpose) && !session) return SESSION_GONE();
      const step = PHONE_PURPOSES.has(body.purpose) ? phone_step_refusal(state, body, session.account) : undefined;
      if (step) return step;
      const to_old_phone = body.purpose === "change_old";
      if (!to_old_phone && (typeof body.phone !== "string" || !PHONE_RULE.test(body.phone.trim()))) {
        return refuse(400, "请填写正确的手机号。");
      }
      const phone = to_old_phone ? session.account.phone : normal_phone(body.phone);
      if (PHONE_PURPOSES.has(body.purpose) && !to_old_phone && account_by_phone(state, phone)) {
        return refuse(409, "该手机号已绑定其他账号。", "PHONE_IN_USE");
      }
      const known = account_by_phone(state, phone);
      if (body.purpose === "register" && known) return refuse(409, "该手机号已注册，请直接登录。", "PHONE_REGISTERED");
      if (body.purpose === "recover" && !known) return refuse(404, "该手机号未绑定账号。", "PHONE_NOT_FOUND");
      const earlier = last_challenge_for(state, phone, body.purpose);
      if (earlier && earlier.resendAt > state.now()) {
        return refuse(429, "验证码发送过于频繁，请稍后再试。", "SMS_RATE_LIMITED", { retryAt: earlier.resendAt });
      }
      const challenge = send_challenge(state, { phone, purpose: body.purpose });
      return json(200, {
        challengeId: challenge.challengeId,
        purpose: challenge.purpose,
        maskedPhone: masked_phone(phone),
        expiresAt: challenge.expiresAt,
        resendAt: challenge.resendAt,
      });
    }),

  "POST /api/sms/register": ({ state, body }) =>
    once_per_request(state, body, () => {
      if (!is_record(body) || typeof body.requestId !== "string") return refuse(400, "请求无效");
      if (body.agreement !== true) return refuse(400, "请先确认账号与资料使用说明。");
      const { challenge, refusal } = check_challenge(state, body, "register");
      if (refusal) return refusal;
      if (is_record(body.aiConsent) && body.aiConsent.version !== AI_NOTICE.version) {
        return refuse(409, "AI 使用说明已更新，请重新阅读。", "AI_CONSENT_OUTDATED");
      }
      let account;
      if ("legacyUsername" in body) {
        account = [...state.accounts.values()].find(
          (candidate) => candidate.username === body.legacyUsername && !candidate.phone,
        );
        if (!account || account.password !== body.legacyPassword) return refuse(401, "原账号或密码不正确。");
        account.phone = challenge.phone;
      } else {
        const weak = password_refusal(body.password);
        if (weak) return weak;
        account = add_account(state, {
          phone: challenge.phone,
          username: challenge.phone,
          password: body.password,
          role: typeof body.inviteToken === "string" && body.inviteToken !== "" ? "assistant" : "member",
        });
      }
      if (is_record(body.aiConsent) && body.aiConsent.accepted === true) {
        account.consent = { state: "accepted", acceptedVersion: AI_NOTICE.version };
      }
      challenge.used = true;
      return json(200, { ok: true, account: account_summary(account) });
    }),

  "POST /api/sms/password/reset": ({ state, body }) =>
    once_per_request(state, body, () => {
      if (!is_record(body) || typeof body.requestId !== "string") return refuse(400, "请求无效");
      const device = device_refusal(body);
      if (device) return device;
      const { challenge, refusal } = check_challenge(state, body, "recover");
      if (refusal) return refusal;
      const weak = password_refusal(body.password);
      if (weak) return weak;
      const account = account_by_phone(state, challenge.phone);
      if (!account) return refuse(404, "该手机号未绑定账号。", "PHONE_NOT_FOUND");
      account.password = body.password;
      challenge.used = true;
      end_sessions_of(state, account.id);
      return json(200, { ok: true });
    }),

  // Taking a deletion ends the account at once: its sessions end and it can no longer sign in.
  // The receipt token is the only way to ask about it afterwards.
  "POST /api/account/deletion": signed_in(({ state, body, session }) =>
    once_per_request(state, body, () => {
      if (
        !is_record(body) ||
        typeof body.requestId !== "string" ||
        !REQUEST_ID.test(body.requestId) ||
        typeof body.receiptToken !== "string" ||
        !RECEIPT_TOKEN.test(body.receiptToken) ||
        typeof body.currentPassword !== "string"
      ) {
        return refuse(400, "注销请求无效");
      }
      if (body.confirmed !== true) return refuse(400, "请先确认注销账号。");
      const { account } = session;
      if (body.currentPassword !== account.password) {
        return refuse(403, "当前密码不正确。", "CURRENT_PASSWORD_INVALID");
      }
      const deletion = {
        requestId: body.requestId,
        accountId: account.id,
        requestedAt: state.now(),
      };
      state.deletions.set(body.receiptToken, deletion);
      end_sessions_of(state, account.id);
      state.accounts.delete(account.id);
      return json(200, deletion_status(deletion));
    }),
  ),

  "POST /api/account/deletion/status": ({ state, body }) => {
    if (!is_record(body) || typeof body.receiptToken !== "string") return refuse(400, "查询请求无效");
    const deletion = state.deletions.get(body.receiptToken);
    if (!deletion) return refuse(404, "没有找到这份注销回执。", "DELETION_NOT_FOUND");
    return json(200, deletion_status(deletion));
  },
};

export function signed_in_session(state, cookie_header) {
  for (const part of (cookie_header ?? "").split(";")) {
    const [name, ...value] = part.trim().split("=");
    if (name === SESSION_COOKIE) return session_of(state, value.join("="));
  }
  return undefined;
}
