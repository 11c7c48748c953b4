import type { ClientRequestFunction } from "../native/request_client";
import { path_before_query, refused_unsent } from "../native/request_error";
import type { ConsentStore } from "../privacy/consent_store";
import { ai_consent_gate, deletion_guard, is_ai_consent_current } from "../privacy/request_guards";
import type { ServiceRequests } from "./service_requests";
import { around_each_call, ReplyDropped, type ShellRequests } from "./store/scoped_requests";

export interface ShellRequestHooks {
  /** False once account access has stopped: nothing more is sent. */
  allowed: () => boolean;
  store: ConsentStore;
  /** The reaction to missing AI consent; `long` for the screenshot client. */
  onConsentNeeded: (long: boolean) => void;
  onGuidedConsentNeeded: () => void;
  onAccountGone: () => void;
  /** The sign-out's POST /logout while it is on its way, settling to whether it signed the account
   *  out; null otherwise. */
  signingOut: () => Promise<boolean> | null;
}

const GUIDED_AI_ACTIONS = new Set(["continue", "resume", "select_topic", "select_script"]);
const TEXT_GUIDED_CONSENT = "请先阅读并明确同意当前 AI 使用说明。";

/** Calls made while the sign-out's POST /logout is on its way wait for its answer. The native core
 *  clears the login state before it asks the service, so such a call would go out without it, come
 *  back 401 and end the session under the sign-out, which would then fail. After a sign-out that
 *  went through they are dropped unsent; after one that failed they are sent as asked. */
function after_sign_out(request: ClientRequestFunction, signingOut: () => Promise<boolean> | null) {
  return around_each_call(request, (call) => {
    const pending = signingOut();
    if (pending === null) return call();
    return pending.then((signedOut) => {
      if (signedOut) throw new ReplyDropped();
      return call();
    });
  });
}

/** The shell's request functions, layered once: the deletion guard outermost, then the AI-consent
 *  gate, then the consent store, then the wait for a sign-out on its way, then the service client. */
export function make_shell_requests(service: ServiceRequests, hooks: ShellRequestHooks): ShellRequests {
  const { allowed, store, onAccountGone, signingOut } = hooks;
  const service_request = after_sign_out(service.service_request, signingOut);
  const long_service_request = after_sign_out(service.long_service_request, signingOut);
  const shell_request = deletion_guard(
    ai_consent_gate(store.wrap(service_request), store.read, () => hooks.onConsentNeeded(false), onAccountGone),
    allowed,
  );
  const long_shell_request = deletion_guard(
    ai_consent_gate(long_service_request, store.read, () => hooks.onConsentNeeded(true), onAccountGone),
    allowed,
  );
  const guided = (path: string, body?: unknown) => {
    const action = (body as { action?: unknown } | null | undefined)?.action;
    if (
      path_before_query(path) === "/prompt-r1/workflow/action" &&
      typeof action === "string" &&
      GUIDED_AI_ACTIONS.has(action) &&
      !is_ai_consent_current(store.read())
    ) {
      hooks.onGuidedConsentNeeded();
      return Promise.reject(refused_unsent(TEXT_GUIDED_CONSENT, "AI_CONSENT_REQUIRED"));
    }
    return shell_request(path, body);
  };
  const guided_request = Object.assign(guided, { download: shell_request.download }) as ClientRequestFunction;
  return { shell_request, long_shell_request, guided_request };
}
