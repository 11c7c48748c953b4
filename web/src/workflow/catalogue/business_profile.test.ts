// @vitest-environment node
import {
  BusinessProfileFields,
  is_none_choice,
  is_profile_complete,
  merge_profile_choice,
  profile_choices,
  unconfirmed_profile_fields,
  type BusinessProfile,
} from "./business_profile";

const COMPLETE: Required<BusinessProfile> = {
  accountType: "个人号",
  industry: "餐饮美食",
  category: "火锅店",
  city: "成都市武侯区",
  serviceArea: "门店到店服务；同城服务",
  targetAudience: "附近居民",
  persona: "老板亲自选料",
  primaryServices: "火锅",
  secondaryServices: "无",
  conversionGoal: "到店成交",
  address: "武侯区某路 1 号",
  priceRange: "50—200元",
};

describe("profile_choices", () => {
  it.each([
    ["餐饮美食", "category", ["火锅店"]],
    ["餐饮美食", "primaryServices", ["火锅", "双人套餐", "不涉及经营项目"]],
    ["餐饮美食", "secondaryServices", ["无", "火锅", "双人套餐"]],
    ["服装鞋包", "category", []],
    ["服装鞋包", "primaryServices", ["不涉及经营项目"]],
    ["服装鞋包", "secondaryServices", ["无"]],
    ["美容美发", "primaryServices", ["不涉及经营项目"]],
    ["自填行业", "priceRange", ["50元以下", "50—200元", "200—500元", "500—1000元", "1000元以上", "不涉及经营报价"]],
    ["餐饮美食", "city", []],
    ["餐饮美食", "address", []],
  ] as const)("%s / %s", (industry, key, expected) => {
    expect(profile_choices(industry, key)).toEqual(expected);
  });
});

describe("none choices", () => {
  it.each([
    ["无", true],
    ["不涉及服务范围", true],
    ["不涉及", true],
    [" 无", false],
    ["无锡", false],
    ["同城服务", false],
  ])("%s → %s", (text, expected) => expect(is_none_choice(text)).toBe(expected));
});

describe("merge_profile_choice", () => {
  it.each([
    ["none added alone", "附近居民；上班族", "附近居民；上班族；无", "无"],
    ["concrete item replaces none", "无", "无；学生", "学生"],
    ["removal passes unchanged", "附近居民；上班族", "附近居民", "附近居民"],
    ["scope none replaces items", "同城服务", "同城服务；不涉及服务范围", "不涉及服务范围"],
    ["scope item replaces none", "不涉及服务范围", "不涉及服务范围；同城服务", "同城服务"],
    ["first value", "", "上班族", "上班族"],
    ["unchanged text", "上班族；学生", "上班族；学生", "上班族；学生"],
    ["held items compared trimmed", " 上班族 ", "上班族；学生", "上班族；学生"],
    ["empty parts dropped", "上班族", "上班族；；学生", "上班族；学生"],
    ["removing an item never brings back a none", "无", "", ""],
  ])("%s", (_case, previous, next, expected) => {
    expect(merge_profile_choice(previous, next)).toBe(expected);
  });
});

describe("is_profile_complete", () => {
  it("accepts a profile with twelve concrete texts", () => {
    expect(is_profile_complete(COMPLETE)).toBe(true);
  });

  it.each([
    ["missing key", { category: undefined }],
    ["blank value", { city: "  " }],
    ["uncertain account type", { accountType: "暂不确定" }],
    ["uncertain persona", { persona: "待确认" }],
    ["uncertain part among others", { targetAudience: "上班族；未知" }],
    ["uncertain part split by half-width semicolon", { targetAudience: "上班族;不确定" }],
    ["uncertain part on its own line", { primaryServices: "火锅\n待确认" }],
    ["none beside a concrete item", { serviceArea: "同城服务、不涉及服务范围" }],
    ["none beside a concrete item after a line break", { secondaryServices: "无\n火锅" }],
  ])("refuses a %s", (_case, change) => {
    expect(is_profile_complete({ ...COMPLETE, ...change })).toBe(false);
  });

  it.each([
    ["an uncertain word inside a longer part", { category: "未知品牌" }],
    ["the address withheld", { address: "暂不公开详细地址" }],
    ["no store address", { address: "不涉及门店地址" }],
    ["a none choice alone", { serviceArea: "不涉及服务范围" }],
    ["a value made only of separators", { persona: "；；" }],
  ])("accepts %s", (_case, change) => {
    expect(is_profile_complete({ ...COMPLETE, ...change })).toBe(true);
  });

  it("refuses nothing at all", () => {
    expect(is_profile_complete(null)).toBe(false);
  });
});

describe("unconfirmed_profile_fields", () => {
  const all_keys = BusinessProfileFields.map((row) => row.key);

  it("lists a complete key that the service has not confirmed, in catalogue order", () => {
    const confirmed = all_keys.filter((key) => key !== "city" && key !== "accountType");
    expect(unconfirmed_profile_fields(COMPLETE, confirmed).map((row) => row.label)).toEqual(["账号类型", "城市／区县"]);
  });

  it("lists a confirmed key whose value is blank or not a text", () => {
    const profile = { ...COMPLETE, persona: " ", priceRange: 3 as unknown as string };
    expect(unconfirmed_profile_fields(profile, all_keys).map((row) => row.key)).toEqual(["persona", "priceRange"]);
  });

  it("lists nothing when every key is filled and confirmed", () => {
    expect(unconfirmed_profile_fields(COMPLETE, all_keys)).toEqual([]);
  });
});
