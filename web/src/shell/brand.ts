// The brand record shown by the sign-in page, the lifecycle screens and the about panel.
export const BRAND = {
  name: "Selvane",
  support: "由澄岫科技提供技术支持",
  channel: "正式版",
  image: "/brand/selvane-c.png",
} as const;
