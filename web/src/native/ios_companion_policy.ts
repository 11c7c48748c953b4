// The part of the companion shell's policy that the page reads: its platform, the roles that may
// sign in there, and what a refused role is told. The policy's request lists, which the native
// gateway enforces, live with the gateway alone and would only weigh down the start-up script.
export const IOS_COMPANION_POLICY = {
  platform: "ios",
  loginRoles: ["member"],
  unsupportedRoleMessage: "此 iPhone 客户端暂不支持当前账号身份。",
} as const;
