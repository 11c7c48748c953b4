import { SingleSelect } from "../../ui/SingleSelect";
import { MatrixAccountsInput } from "./MatrixAccountsInput";
import { MetricsInput } from "./MetricsInput";
import { BaseDeliveryItems, MatrixAccountsHelp, type FieldKind, type FieldSpec } from "./metadata";
import { SourceMaterialInput } from "./SourceMaterialInput";
import { list_value, text_value, type OfferedAccount } from "./values";

export interface StepFieldControlProps {
  field: FieldSpec;
  value: unknown;
  /** Receives the field's whole new value. */
  onChange: (value: unknown) => void;
  matrixAccounts?: readonly OfferedAccount[];
  costBilling?: boolean;
}

const WIDE_KINDS = new Set<FieldKind>(["textarea", "sources", "metrics", "matrix", "dates", "multi", "ratio"]);
const ESSENTIAL_HELP_KINDS = new Set<FieldKind>(["number", "sources", "metrics", "matrix", "multi"]);
const RATIO_PARTS = ["引流", "信任", "转化"];
// Controls made of several elements carry their own names; the rest are one element bound to the caption.
const COMPOUND_KINDS = new Set<FieldKind>(["sources", "metrics", "matrix", "multi", "ratio", "dates"]);

function field_classes(kind: FieldKind): string {
  return ["r1-field", WIDE_KINDS.has(kind) && "r1-wide", ESSENTIAL_HELP_KINDS.has(kind) && "r1-help-essential"]
    .filter(Boolean)
    .join(" ");
}

function MultiChoice({ field, value, onChange }: Pick<StepFieldControlProps, "field" | "value" | "onChange">) {
  const held = list_value(value);
  const fixed = field.key === "deliveryChecklist" ? BaseDeliveryItems : [];
  return (
    <div className="r1-options">
      {(field.options ?? []).map((option) => {
        const ticked = held.some((element) => text_value(element) === option.value);
        return (
          <label key={option.value}>
            <input
              type="checkbox"
              checked={ticked}
              disabled={fixed.includes(option.value)}
              onChange={(event) =>
                onChange(
                  event.target.checked
                    ? [...held, option.value]
                    : held.filter((element) => text_value(element) !== option.value),
                )
              }
            />
            {option.label}
          </label>
        );
      })}
    </div>
  );
}

function RatioInputs({ value, onChange }: Pick<StepFieldControlProps, "value" | "onChange">) {
  const held = list_value(value);
  const change = (index: number, text: string) => {
    const next = [...held];
    while (next.length < 3) next.push("");
    next[index] = text;
    onChange(next);
  };
  return (
    <div className="r1-options">
      {RATIO_PARTS.map((caption, index) => (
        <label key={caption}>
          {caption}
          <input
            type="number"
            aria-label={`${caption}比例`}
            min={0}
            step="any"
            placeholder="沿用定位"
            value={text_value(held[index])}
            onChange={(event) => change(index, event.target.value)}
          />
        </label>
      ))}
    </div>
  );
}

function DateList({ value, onChange }: Pick<StepFieldControlProps, "value" | "onChange">) {
  const dates = list_value(value);
  return (
    <>
      {dates.map((date, index) => (
        <div className="r1-options" key={index}>
          <input
            type="date"
            aria-label={`发布日期 ${index + 1}`}
            value={text_value(date)}
            onChange={(event) => onChange(dates.map((held, at) => (at === index ? event.target.value : held)))}
          />
          <button type="button" onClick={() => onChange(dates.filter((_, at) => at !== index))}>
            {`移除日期 ${index + 1}`}
          </button>
        </div>
      ))}
      <button type="button" className="button secondary" onClick={() => onChange([...dates, ""])}>
        添加发布日期
      </button>
    </>
  );
}

function SingleElement({
  field,
  value,
  onChange,
  id,
}: Pick<StepFieldControlProps, "field" | "value" | "onChange"> & { id: string }) {
  const text = text_value(value);
  if (field.kind === "select") {
    return (
      <SingleSelect
        id={id}
        aria-label={field.label}
        required={field.required}
        value={text}
        onChange={(event) => onChange(event.target.value)}
      >
        <option value="">请选择</option>
        {(field.options ?? [])
          .filter((option) => option.value !== "")
          .map((option) => (
            <option value={option.value} key={option.value}>
              {option.label}
            </option>
          ))}
      </SingleSelect>
    );
  }
  if (field.kind === "textarea") {
    return (
      <textarea
        id={id}
        rows={4}
        required={field.required}
        value={text}
        onChange={(event) => onChange(event.target.value)}
      />
    );
  }
  const number = field.kind === "number";
  return (
    <input
      id={id}
      type={number ? "number" : "text"}
      min={number ? field.min : undefined}
      step={number ? field.step : undefined}
      required={field.required}
      value={text}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

/** The labelled control of one capability field, chosen by its kind; nothing for service-supplied fields. */
export function StepFieldControl({
  field,
  value,
  onChange,
  matrixAccounts = [],
  costBilling = false,
}: StepFieldControlProps) {
  if (field.kind === "server") return null;
  const cost_matrix = costBilling && field.kind === "matrix";
  const label = cost_matrix ? "当前平台的账号资料" : field.label;
  const required = cost_matrix || field.required;
  const help = cost_matrix ? MatrixAccountsHelp : field.help;
  const caption = required ? `${label} *` : `${label}（选填）`;
  const id = `r1-field-${field.key}`;

  const control = () => {
    switch (field.kind) {
      case "sources":
        return <SourceMaterialInput label={field.label} value={value} onChange={onChange} />;
      case "metrics":
        return <MetricsInput value={value} onChange={onChange} />;
      case "matrix":
        return (
          <MatrixAccountsInput value={value} onChange={onChange} accounts={matrixAccounts} costBilling={costBilling} />
        );
      case "multi":
        return <MultiChoice field={field} value={value} onChange={onChange} />;
      case "ratio":
        return <RatioInputs value={value} onChange={onChange} />;
      case "dates":
        return <DateList value={value} onChange={onChange} />;
      default:
        return <SingleElement field={{ ...field, required }} value={value} onChange={onChange} id={id} />;
    }
  };

  return (
    <div className={field_classes(field.kind)} role="group" aria-label={label}>
      {COMPOUND_KINDS.has(field.kind) ? <span>{caption}</span> : <label htmlFor={id}>{caption}</label>}
      {control()}
      {help && (
        <>
          <small className="r1-field-help-inline">{help}</small>
          <details className="r1-field-help-collapsed">
            <summary>填写说明</summary>
            <small>{help}</small>
          </details>
        </>
      )}
    </div>
  );
}
