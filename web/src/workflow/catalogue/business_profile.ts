// The business profile's compiled-in catalogue: its twelve keys, the choices offered for them
// and the rules that decide when a profile is complete.

export type ProfileKey =
  | "accountType"
  | "industry"
  | "category"
  | "city"
  | "serviceArea"
  | "targetAudience"
  | "persona"
  | "primaryServices"
  | "secondaryServices"
  | "conversionGoal"
  | "address"
  | "priceRange";

/** One text per key; a multi-choice key joins its choices with "；". */
export type BusinessProfile = { [K in ProfileKey]?: string };

export interface ProfileFieldRow {
  key: ProfileKey;
  label: string;
}

export const BusinessProfileFields: readonly ProfileFieldRow[] = [
  { key: "accountType", label: "账号类型" },
  { key: "industry", label: "行业大类" },
  { key: "category", label: "细分品类" },
  { key: "city", label: "城市／区县" },
  { key: "serviceArea", label: "服务范围" },
  { key: "targetAudience", label: "目标客群" },
  { key: "persona", label: "老板人设或门店优势" },
  { key: "primaryServices", label: "主营项目" },
  { key: "secondaryServices", label: "辅营项目" },
  { key: "conversionGoal", label: "转化目标" },
  { key: "address", label: "真实门店地址或不公开详细地址" },
  { key: "priceRange", label: "客单价区间" },
];

export const MultiChoiceProfileKeys: readonly ProfileKey[] = [
  "serviceArea",
  "targetAudience",
  "primaryServices",
  "secondaryServices",
];

export const CHOICE_SEPARATOR = "；";
export const ADDRESS_UNPUBLISHED = "暂不公开详细地址";
export const ADDRESS_NOT_APPLICABLE = "不涉及门店地址";

const UNCERTAIN_PARTS = new Set(["暂不确定", "不确定", "待确认", "未知"]);

export const ProfileOptionLists: Partial<Record<ProfileKey, readonly string[]>> = {
  accountType: ["个人号", "企业认证号", "暂不确定"],
  industry: ["餐饮美食", "美容美发", "服装鞋包", "家居建材", "家政服务", "教育培训", "汽车服务", "健康养生"],
  serviceArea: ["门店到店服务", "同城服务", "跨地区服务", "线上服务", "不涉及服务范围"],
  targetAudience: ["附近居民", "上班族", "年轻女性", "有孩子的家庭", "学生", "中老年人", "企业客户"],
  conversionGoal: ["到店成交", "团购套餐", "私域复购", "线上成交", "加盟招商", "企业订单", "不涉及经营转化"],
  priceRange: ["50元以下", "50—200元", "200—500元", "500—1000元", "1000元以上", "不涉及经营报价"],
};

const IndustrySuggestions: Record<string, { category: readonly string[]; services: readonly string[] }> = {
  餐饮美食: { category: ["火锅店"], services: ["火锅", "双人套餐"] },
  美容美发: { category: ["美甲店"], services: [] },
  家政服务: { category: ["家政服务"], services: ["家庭保洁", "空调清洗"] },
};

export function is_multi_choice_key(key: ProfileKey): boolean {
  return MultiChoiceProfileKeys.includes(key);
}

/** The choices offered for one key of a profile whose industry is `industry`. */
export function profile_choices(industry: string, key: ProfileKey): string[] {
  const suggestions = IndustrySuggestions[industry];
  if (key === "category") return [...(suggestions?.category ?? [])];
  if (key === "primaryServices") return [...(suggestions?.services ?? []), "不涉及经营项目"];
  if (key === "secondaryServices") return ["无", ...(suggestions?.services ?? [])];
  return [...(ProfileOptionLists[key] ?? [])];
}

export function is_none_choice(text: string): boolean {
  return text === "无" || text.startsWith("不涉及");
}

/** A multi-choice key's next value: a newly added none choice stands alone, and a newly added
 *  concrete item pushes the none choices out; removals pass unchanged. */
export function merge_profile_choice(previous: string, next: string): string {
  const held = new Set(previous.split(CHOICE_SEPARATOR).map((item) => item.trim()));
  const proposed = next.split(CHOICE_SEPARATOR).filter((item) => item !== "");
  const added = proposed.filter((item) => !held.has(item.trim()));
  const added_none = added.find(is_none_choice);
  if (added_none !== undefined) return added_none;
  if (added.some((item) => !is_none_choice(item))) {
    return proposed.filter((item) => !is_none_choice(item.trim())).join(CHOICE_SEPARATOR);
  }
  return next;
}

function value_parts(value: string): string[] {
  return value
    .split(/[；;、\n\r]/)
    .map((part) => part.trim())
    .filter((part) => part !== "");
}

function is_complete_value(value: unknown): boolean {
  if (typeof value !== "string" || value.trim() === "") return false;
  const parts = value_parts(value);
  if (parts.some((part) => UNCERTAIN_PARTS.has(part))) return false;
  return parts.length <= 1 || !parts.some(is_none_choice);
}

export function is_profile_complete(profile: BusinessProfile | null | undefined): boolean {
  return BusinessProfileFields.every(({ key }) => is_complete_value(profile?.[key]));
}

/** The keys still to be confirmed: missing, blank, or not among the service's confirmed keys. */
export function unconfirmed_profile_fields(
  profile: BusinessProfile | null | undefined,
  confirmed: readonly string[],
): ProfileFieldRow[] {
  return BusinessProfileFields.filter(({ key }) => {
    const value: unknown = profile?.[key];
    return typeof value !== "string" || value.trim() === "" || !confirmed.includes(key);
  });
}
