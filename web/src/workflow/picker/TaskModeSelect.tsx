import { allowed_modes, type CapabilityAccess } from "../catalogue/capabilities";
import type { ModeLabelMap } from "../api/labels";

interface Props {
  access: CapabilityAccess | undefined;
  hasSource?: boolean;
  mode: string;
  disabled: boolean;
  onChange: (mode: string) => void;
  labels: ModeLabelMap;
}

/** The task mode of a start, among the modes the service allows now. */
export function TaskModeSelect({ access, hasSource = false, mode, disabled, onChange, labels }: Props) {
  const modes = allowed_modes(access, hasSource);
  if (modes.length === 0) {
    return <p className="r1-callout">{access?.reason || "当前账号暂无可用任务方式。"}</p>;
  }
  return (
    <label className="r1-field">
      <span>本次任务方式</span>
      <select
        aria-label="本次任务方式"
        value={mode}
        disabled={disabled}
        onChange={(event) => {
          if (modes.includes(event.target.value)) onChange(event.target.value);
        }}
      >
        {modes.map((entry) => (
          <option key={entry} value={entry}>
            {labels[entry] ?? entry}
          </option>
        ))}
      </select>
    </label>
  );
}
