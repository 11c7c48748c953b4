import { useState, type RefObject } from "react";
import type { RootResetHooks } from "./root_links";
import type { ServiceRequests } from "../service_requests";
import { read_runtime_status } from "../store/replies";

const TEXT_SIGNED_IN = "请先退出登录后找回密码。";
const TEXT_NO_RESET = "没有待核对的密码重置。";
const TEXT_RESET_CLOSED = "原恢复页面已关闭，请重新核对登录状态。";
const TEXT_SIGN_OUT_UNCONFIRMED = "原登录状态清理尚未确认，请重试核对。";

/** A password reset by SMS, seen from the root: it may start only while nobody is signed in, its
 *  sign-out is confirmed with the service, and it ends with a fresh shell (`onFinished`). */
export function usePasswordReset(
  requests: ServiceRequests,
  sessionActive: RefObject<boolean>,
  onFinished: () => void,
): { resetInProgress: boolean; resetHooks: RootResetHooks } {
  const [resetInProgress, setResetInProgress] = useState(false);
  const [reset] = useState(() => ({ inProgress: false, confirmed: false, generation: 0 }));

  const resetHooks: RootResetHooks = {
    started: () => {
      if (sessionActive.current) throw new Error(TEXT_SIGNED_IN);
      reset.inProgress = true;
      reset.confirmed = false;
      setResetInProgress(true);
    },
    confirm: async () => {
      if (!reset.inProgress) throw new Error(TEXT_NO_RESET);
      const generation = reset.generation;
      const reply = read_runtime_status(await requests.service_request("/status"));
      if (generation !== reset.generation || !reset.inProgress) throw new Error(TEXT_RESET_CLOSED);
      if (reply.authenticated !== false) throw new Error(TEXT_SIGN_OUT_UNCONFIRMED);
      reset.confirmed = true;
    },
    finish: () => {
      if (!reset.inProgress || !reset.confirmed) return;
      reset.inProgress = false;
      reset.confirmed = false;
      setResetInProgress(false);
      onFinished();
    },
    abandoned: () => {
      reset.generation += 1;
      reset.inProgress = false;
      reset.confirmed = false;
      setResetInProgress(false);
    },
  };

  return { resetInProgress, resetHooks };
}
