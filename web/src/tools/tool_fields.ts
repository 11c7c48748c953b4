// The fields of a direct tool's form as the tool record lists them, and the rules the form,
// the draft and the submission share.
import { direct_tool_preset, type FieldCondition } from "../workflow/catalogue/direct_tool_fields";
import { is_record } from "../native/reply_guards";

export interface ToolField {
  name: string;
  label?: string;
  type?: string;
  required?: boolean;
  options?: string[];
  placeholder?: string;
  help?: string;
  showWhen?: FieldCondition;
}

/** Form values: every value is one text, whatever the field's kind. */
export type ToolValues = Record<string, string>;

const text = (value: unknown) => (typeof value === "string" ? value : undefined);

/** The tool record's field list, checked: entries without a name are left out, fields of another
 *  type are dropped, so a malformed record never reaches the form. */
export function read_tool_fields(value: unknown): ToolField[] {
  if (!Array.isArray(value)) return [];
  return value.filter(is_record).flatMap((field) => {
    if (typeof field.name !== "string" || field.name === "") return [];
    const when = field.showWhen;
    const showWhen =
      is_record(when) && typeof when.field === "string" && typeof when.value === "string"
        ? { field: when.field, value: when.value }
        : undefined;
    const options = Array.isArray(field.options)
      ? field.options.filter((option) => typeof option === "string")
      : undefined;
    const read: ToolField = { name: field.name };
    for (const key of ["label", "type", "placeholder", "help"] as const) {
      const value = text(field[key]);
      if (value !== undefined) read[key] = value;
    }
    if (typeof field.required === "boolean") read.required = field.required;
    if (options) read.options = options;
    if (showWhen) read.showWhen = showWhen;
    return [read];
  });
}

/** The values with every single-option field set to its option where the values leave it unset. */
export function with_single_option_defaults(fields: readonly ToolField[], values: Readonly<ToolValues>): ToolValues {
  const defaults: ToolValues = {};
  for (const field of fields) if (field.options?.length === 1) defaults[field.name] = field.options[0];
  return { ...defaults, ...values };
}

/** The field list as the form shows it: the reference fields of the tools that have a preset
 *  take its kind, label and help (and lose their placeholder) when they are plain text or
 *  already of that kind. */
export function upgrade_reference_fields(toolId: string, fields: readonly ToolField[]): ToolField[] {
  return fields.map((field) => {
    const preset = direct_tool_preset(toolId, field.name);
    if (!preset || (field.type !== "textarea" && field.type !== preset.type)) return field;
    const upgraded: ToolField = { ...field, type: preset.type, label: preset.label, help: preset.help };
    delete upgraded.placeholder;
    return upgraded;
  });
}

/** The group label: optional marks removed, then "（选填）" or " *". */
export function field_label(field: ToolField): string {
  const bare = (field.label ?? field.name).replaceAll("（可选）", "").replaceAll("（选填）", "");
  return bare + (field.required === false ? "（选填）" : " *");
}

/** The labelled values of a form, for the clipboard: every set field in order, hidden ones too. */
export function labelled_values(fields: readonly ToolField[], values: Readonly<ToolValues>): string {
  return fields
    .filter((field) => typeof values[field.name] === "string" && values[field.name] !== "")
    .map((field) => (field.label ?? field.name) + "：" + values[field.name])
    .join("\n\n");
}

/** A stored draft whose content would be lost if a hand-over replaced it: it differs from the
 *  prefill and holds own text (other than a single-option default) or a source result. */
export function draft_conflicts_with_prefill(
  stored: { input: Readonly<ToolValues>; sourceId: string | null },
  prefill: Readonly<ToolValues>,
  sourceId: string | null,
  fields: readonly ToolField[],
): boolean {
  const wanted = with_single_option_defaults(fields, prefill);
  const sorted = (values: Readonly<ToolValues>) =>
    JSON.stringify(Object.entries(values).sort(([a], [b]) => a.localeCompare(b)));
  const differs = sorted(stored.input) !== sorted(wanted) || (stored.sourceId ?? null) !== (sourceId ?? null);
  const defaults = with_single_option_defaults(fields, {});
  const ownText = Object.entries(stored.input).some(([name, value]) => value.trim() !== "" && value !== defaults[name]);
  return differs && (ownText || stored.sourceId !== null);
}
