import { format_day, TierLabels } from "../shell";

const DEVICE_LABELS: Record<string, string> = { windows: "Windows", android: "安卓", ios: "iPhone" };

export function device_label(platform: string): string {
  return Object.hasOwn(DEVICE_LABELS, platform) ? DEVICE_LABELS[platform] : platform;
}

/** The wallet's tag: the tier's label, then when the membership ends or ended. */
export function membership_tag(tier: string | undefined, expires: number | null | undefined, now: number): string {
  const label = tier && Object.hasOwn(TierLabels, tier) ? TierLabels[tier] : "";
  if (typeof expires !== "number" || !Number.isFinite(expires) || expires === 0) return label + " · 尚未开通";
  const day = format_day(expires);
  return label + " · " + (expires > now ? day + " 到期" : "已于 " + day + " 到期");
}
