import { RequestError } from "../../native/request_error";

// The native core's answer to a sign-out the service did not confirm. It forgot this device's
// login state before asking, so the device is signed out all the same; only the service may still
// hold the session.
const TEXT_SIGN_OUT_UNCONFIRMED = "已清除此设备的登录状态。网络未能确认服务端退出，请连接网络后重新登录。";

/** Whether the sign-out's POST /logout failed with that answer rather than with any other 401. */
export function is_unconfirmed_sign_out(failure: unknown): failure is RequestError {
  return failure instanceof RequestError && failure.status === 401 && failure.message === TEXT_SIGN_OUT_UNCONFIRMED;
}
