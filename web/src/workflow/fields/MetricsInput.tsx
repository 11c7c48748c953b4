import { MetricTable, record_value, text_value, type MetricsValue } from "./values";

const CONTEXT_PARTS: readonly { key: "period" | "source" | "conversionBasis"; caption: string }[] = [
  { key: "period", caption: "数据期间" },
  { key: "source", caption: "实际数据来源" },
  { key: "conversionBasis", caption: "转化目标与计算口径" },
];

/** Operating metrics as typed: the period, source and basis, and one actual value per metric. */
export function MetricsInput({ value, onChange }: { value: unknown; onChange: (value: MetricsValue) => void }) {
  const metrics = record_value(value) as MetricsValue;
  const actual = record_value(metrics.actual);
  return (
    <>
      <p className="muted" role="status">
        目标尚未配置，当前展示已填实际指标，不生成数值总评。
      </p>
      {CONTEXT_PARTS.map(({ key, caption }) => (
        <label key={key}>
          {caption}
          <input
            aria-label={caption}
            value={text_value(metrics[key])}
            onChange={(event) => onChange({ ...metrics, [key]: event.target.value })}
          />
        </label>
      ))}
      {MetricTable.map((row) => (
        <div role="group" aria-label={`${row.label}（${row.unit}）`} key={row.key}>
          <span>{`${row.label}（${row.unit}）`}</span>
          <label>
            实际值
            <input
              type="number"
              aria-label={`${row.label}实际值`}
              min={0}
              max={row.unit === "%" ? 100 : undefined}
              step="any"
              placeholder="未知留空"
              value={text_value(actual[row.key])}
              onChange={(event) => onChange({ ...metrics, actual: { ...actual, [row.key]: event.target.value } })}
            />
          </label>
        </div>
      ))}
    </>
  );
}
