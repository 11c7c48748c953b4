import type { HeldWrite } from "./useHeldWrite";

/** Shown while a write of the place has an unknown outcome: its fields stay locked. */
export function HeldWriteNote({ held }: { held: HeldWrite | null }) {
  return held ? (
    <p className="muted" role="status">
      结果未确认：已保留原请求，请按原请求核对；同一单号不会重复办理。
    </p>
  ) : null;
}
