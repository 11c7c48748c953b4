// @vitest-environment node
import {
  AUDIENCE_FORMAT,
  COMPETITOR_FORMAT,
  FUNNEL_FORMAT,
  read_value,
  VIDEO_TABLE_FORMAT,
  write_value,
  type DataFormat,
} from "./data_formats";
import {
  ACCOUNT_REFERENCE,
  format_guided_reference,
  merge_recognized_text,
  parse_guided_reference,
  VIDEO_REFERENCE,
} from "./guided_reference";

const FORMATS: Array<[string, DataFormat<Record<string, unknown>>]> = [
  ["audience", AUDIENCE_FORMAT],
  ["competitor", COMPETITOR_FORMAT],
  ["funnel", FUNNEL_FORMAT],
  ["table", VIDEO_TABLE_FORMAT],
];

const work = { title: "作品", views: "12", content: "" };
const competitor = { name: "甲", followers: "", direction: "", frequency: "", offers: "", videos: [work] };
const competitors = (rows: unknown[]) => JSON.stringify({ version: 1, period: "九月", rows, legacyNotes: "" });
const row = Object.fromEntries(
  [
    "topic",
    "date",
    "views",
    "likes",
    "comments",
    "shares",
    "saves",
    "newFollowers",
    "enquiries",
    "visits",
    "orders",
    "completionRate",
  ].map((key) => [key, ""]),
);

describe("the data editors read their stored texts back", () => {
  it.each(FORMATS)("%s: an unreadable text is kept whole as a note of a blank value", (_name, format) => {
    for (const stored of ["null", "123", "[]", "  旧的文字说明\n第二行 ", '{"version":2}']) {
      expect(read_value(format, stored)).toEqual({ ...format.blank(), legacyNotes: stored });
    }
    expect(read_value(format, "")).toEqual(format.blank());
  });

  it.each([
    ["audience with no groups", AUDIENCE_FORMAT, { version: 1, period: "", legacyNotes: "", rows: [] }, true],
    ["audience with an extra key", AUDIENCE_FORMAT, { version: 1, period: "", legacyNotes: "", rows: [], x: 1 }, true],
    [
      "audience with an unknown dimension",
      AUDIENCE_FORMAT,
      { version: 1, period: "", legacyNotes: "", rows: [{ dimension: "收入", label: "", percent: "" }] },
      false,
    ],
    [
      "audience with a number figure",
      AUDIENCE_FORMAT,
      { version: 1, period: "", legacyNotes: "", rows: [{ dimension: "地域", label: "本地", percent: 12 }] },
      false,
    ],
    ["competitor, one with one work", COMPETITOR_FORMAT, JSON.parse(competitors([competitor])), true],
    ["competitor, none", COMPETITOR_FORMAT, JSON.parse(competitors([])), false],
    ["competitor, eleven", COMPETITOR_FORMAT, JSON.parse(competitors(Array(11).fill(competitor))), false],
    [
      "competitor, 21 works",
      COMPETITOR_FORMAT,
      JSON.parse(competitors([{ ...competitor, videos: Array(21).fill(work) }])),
      false,
    ],
    [
      "competitor, extra key on a work",
      COMPETITOR_FORMAT,
      JSON.parse(competitors([{ ...competitor, videos: [{ ...work, x: "" }] }])),
      false,
    ],
    ["competitor, extra top key", COMPETITOR_FORMAT, { ...JSON.parse(competitors([competitor])), x: "" }, false],
    [
      "competitor, number followers",
      COMPETITOR_FORMAT,
      JSON.parse(competitors([{ ...competitor, followers: 3 }])),
      false,
    ],
    ["funnel, all counts", FUNNEL_FORMAT, { ...FUNNEL_FORMAT.blank(), extra: "kept" }, true],
    ["funnel, a count missing", FUNNEL_FORMAT, { ...FUNNEL_FORMAT.blank(), counts: { followers: "" } }, false],
    [
      "table, extra key on a row",
      VIDEO_TABLE_FORMAT,
      { version: 1, rows: [{ ...row, note: "x" }], legacyNotes: "" },
      true,
    ],
    ["table, a figure missing", VIDEO_TABLE_FORMAT, { version: 1, rows: [{ topic: "" }], legacyNotes: "" }, false],
    ["table, null row", VIDEO_TABLE_FORMAT, { version: 1, rows: [null], legacyNotes: "" }, false],
  ])("%s reads: %s", (_name, format, value, reads) => {
    const stored = write_value(value as Record<string, unknown>);
    const read = read_value(format as DataFormat<Record<string, unknown>>, stored);
    expect(read).toEqual(
      reads ? value : { ...(format as DataFormat<Record<string, unknown>>).blank(), legacyNotes: stored },
    );
  });

  it("writes compact JSON with Chinese characters as themselves, keeping a read value's key order", () => {
    const stored = '{"rows":[],"legacyNotes":"","period":"九月","version":1,"mine":"留"}';
    const value = read_value(AUDIENCE_FORMAT, stored);
    expect(write_value({ ...value, period: "十月" })).toBe(
      '{"rows":[],"legacyNotes":"","period":"十月","version":1,"mine":"留"}',
    );
  });
});

describe("the reference editors' marker texts", () => {
  it.each([
    ["", {}],
    ["   ", {}],
    ["  一段旧的说明\n", { sourceText: "  一段旧的说明\n" }],
    ["【账号资料分项填写】", {}],
    ["【账号资料分项填写】\n\n【最近主要拍什么】\n门店日常", { recentContent: "门店日常" }],
    [
      "【账号资料分项填写】 不读 【看见的其他问题】\n掉粉\n【主页昵称或简介】\n小店【看见的其他问题】重复",
      { issues: "掉粉", profile: "小店" },
    ],
  ])("account text %j reads back", (stored, items) => {
    const blank = { profile: "", recentContent: "", recentMetrics: "", issues: "", sourceText: "" };
    expect(parse_guided_reference(stored, ACCOUNT_REFERENCE)).toEqual({ ...blank, ...items });
  });

  it("writes only filled items in table order, separated by blank lines, with no trailing break", () => {
    expect(format_guided_reference(ACCOUNT_REFERENCE, { sourceText: " 粘贴 ", issues: "掉粉\n", profile: "" })).toBe(
      "【账号资料分项填写】\n\n【看见的其他问题】\n掉粉\n\n【直接粘贴或截图识别的文字】\n粘贴",
    );
    expect(format_guided_reference(ACCOUNT_REFERENCE, { profile: "  " })).toBe("");
  });

  it("turns free text into the marker format at the first edit", () => {
    const record = parse_guided_reference("  旧说明  ", ACCOUNT_REFERENCE);
    expect(format_guided_reference(ACCOUNT_REFERENCE, { ...record, issues: "播放下降" })).toBe(
      "【账号资料分项填写】\n\n【看见的其他问题】\n播放下降\n\n【直接粘贴或截图识别的文字】\n旧说明",
    );
  });

  it.each([
    ["video-reference", "", " 识别文字 ", "【视频资料分项填写】\n\n【完整文案或截图识别的文字】\n识别文字"],
    [
      "video-reference",
      "【视频资料分项填写】\n\n【完整文案或截图识别的文字】\nX\n\n【结尾怎么收尾】\n留言",
      "Y",
      "【视频资料分项填写】\n\n【完整文案或截图识别的文字】\nX\n\nY\n\n【结尾怎么收尾】\n留言",
    ],
    ["account-reference", "原有说明", "新", "【账号资料分项填写】\n\n【直接粘贴或截图识别的文字】\n原有说明\n\n新"],
    ["account-reference", "原样", "  \n", "原样"],
  ] as const)("merging into %s %j gives the marker text", (kind, current, recognized, expected) => {
    expect(merge_recognized_text(kind, current, recognized)).toBe(expected);
  });

  it("reads the video blocks in any order", () => {
    const stored = "【视频资料分项填写】\n\n【结尾怎么收尾】\n留言\n\n【完整文案或截图识别的文字】\n文案";
    expect(parse_guided_reference(stored, VIDEO_REFERENCE)).toMatchObject({ ending: "留言", sourceText: "文案" });
  });
});
