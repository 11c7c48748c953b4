// What the fake service remembers: accounts, signed-in sessions, SMS challenges, account
// deletions by receipt token, and the replies of requests that carry a request identifier, so a
// repeated request is recognised.
import { randomBytes, randomInt, randomUUID } from "node:crypto";

export const SESSION_COOKIE = "__Host-corvala_session";
export const SESSION_SECONDS = 86_400;
export const CHALLENGE_MS = 5 * 60_000;
export const RESEND_MS = 60_000;

export const DEMO_ACCOUNT = Object.freeze({
  phone: "13800000000",
  password: "secret1",
  username: "13800000000",
  name: "演示门店",
  role: "member",
});

export function create_service_state({ now = () => Date.now() } = {}) {
  const state = {
    now,
    // How long a phone waits before another code; a test that walks the wait out shortens it.
    resend_ms: RESEND_MS,
    accounts: new Map(),
    sessions: new Map(),
    challenges: new Map(),
    answered: new Map(),
    deletions: new Map(),
    sms_sent: [],
  };
  add_account(state, DEMO_ACCOUNT);
  return state;
}

export function add_account(state, fields) {
  const account = {
    id: randomUUID(),
    tier: "standard",
    role: "member",
    name: "",
    consent: null,
    ...fields,
  };
  state.accounts.set(account.id, account);
  return account;
}

export function account_by_phone(state, phone) {
  for (const account of state.accounts.values()) if (account.phone === phone) return account;
  return undefined;
}

export function open_session(state, account, device) {
  const token = randomBytes(32).toString("base64url");
  state.sessions.set(token, {
    accountId: account.id,
    device,
    expires: state.now() + SESSION_SECONDS * 1000,
  });
  return token;
}

export function session_of(state, token) {
  const session = token ? state.sessions.get(token) : undefined;
  if (!session) return undefined;
  if (session.expires <= state.now()) {
    state.sessions.delete(token);
    return undefined;
  }
  const account = state.accounts.get(session.accountId);
  return account ? { token, account, device: session.device } : undefined;
}

export function end_sessions_of(state, account_id) {
  for (const [token, session] of state.sessions) if (session.accountId === account_id) state.sessions.delete(token);
}

export function send_challenge(state, { phone, purpose }) {
  const challenge = {
    challengeId: randomUUID(),
    purpose,
    phone,
    code: String(randomInt(0, 1_000_000)).padStart(6, "0"),
    expiresAt: state.now() + CHALLENGE_MS,
    resendAt: state.now() + state.resend_ms,
    used: false,
  };
  state.challenges.set(challenge.challengeId, challenge);
  state.sms_sent.push({ phone, purpose, code: challenge.code, challengeId: challenge.challengeId });
  return challenge;
}

export function last_challenge_for(state, phone, purpose) {
  let found;
  for (const challenge of state.challenges.values()) {
    if (challenge.phone === phone && challenge.purpose === purpose) found = challenge;
  }
  return found;
}

export function masked_phone(phone) {
  return phone.replace(/^(\+86)?(\d{3})\d{4}(\d{4})$/, "$2****$3");
}

export function update_account(state, phone = DEMO_ACCOUNT.phone, fields) {
  const account = account_by_phone(state, phone);
  if (account) Object.assign(account, fields);
  return account;
}
