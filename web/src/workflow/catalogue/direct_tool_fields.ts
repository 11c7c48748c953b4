// Conditions on the fields of the direct tools (a field shown only while another field holds a
// given text) and the presentation of their reference fields.

export interface FieldCondition {
  field: string;
  value: string;
}

export interface DirectToolFieldRecord {
  name: string;
  showWhen?: FieldCondition;
}

export interface DirectToolFieldPreset {
  type: string;
  label: string;
  help: string;
}

const ACCOUNT_REFERENCE: DirectToolFieldPreset = {
  type: "account-reference",
  label: "账号主页和近期情况",
  help: "按实际看到的内容填写。可以分项写，也可以直接粘贴已有说明或使用截图识别。",
};

const VIDEO_REFERENCE: DirectToolFieldPreset = {
  type: "video-reference",
  label: "视频或代表作品内容",
  help: "有文案可直接粘贴，没有文案就分三步简单描述；链接只作记录，不会自动读取内容。",
};

/** By tool id, then field name. A field that takes a preset shows no placeholder. */
export const DirectToolFieldPresets: Readonly<Record<string, Readonly<Record<string, DirectToolFieldPreset>>>> = {
  P01: { accountReference: ACCOUNT_REFERENCE },
  T01: { accountReference: ACCOUNT_REFERENCE },
  P04: { videoReference: VIDEO_REFERENCE },
};

export function direct_tool_preset(tool_id: string, field_name: string): DirectToolFieldPreset | undefined {
  return Object.hasOwn(DirectToolFieldPresets, tool_id) ? DirectToolFieldPresets[tool_id][field_name] : undefined;
}

function condition_holds(field: DirectToolFieldRecord, values: Readonly<Record<string, unknown>>): boolean {
  return !field.showWhen || values[field.showWhen.field] === field.showWhen.value;
}

export function visible_fields<F extends DirectToolFieldRecord>(
  fields: readonly F[],
  values: Readonly<Record<string, unknown>>,
): F[] {
  return fields.filter((field) => condition_holds(field, values));
}

/** The values without those of hidden fields; the form's own values stay untouched. */
export function drop_hidden_values(
  fields: readonly DirectToolFieldRecord[],
  values: Readonly<Record<string, unknown>>,
): Record<string, unknown> {
  const kept = { ...values };
  for (const field of fields) {
    if (!condition_holds(field, values)) delete kept[field.name];
  }
  return kept;
}
