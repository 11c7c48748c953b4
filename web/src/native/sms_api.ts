import type { RequestFunction } from "./request_client";

// Names the SMS and phone calls of sign-in, registration, password reset and phone binding.
export function sms_api(request: RequestFunction) {
  return {
    challenge: (body: unknown) => request("/sms/challenges", body),
    status: () => request("/account/phone"),
    login: (body: unknown) => request("/login", body),
    bind: (body: unknown) => request("/account/phone/bind", body),
    verifyOld: (body: unknown) => request("/account/phone/verify-old", body),
    change: (body: unknown) => request("/account/phone/change", body),
    resetPassword: (body: unknown) => request("/sms/password/reset", body),
    register: (body: unknown) => request("/sms/register", body),
  };
}
