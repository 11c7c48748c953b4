// @vitest-environment node
import { TOOL_CATALOGUE } from "../workflow/catalogue/tool_catalogue";
import { group_tools, normalise_query, search_tools } from "./tool_search";
import { recent_results, shown_tools, tool_availability } from "./tool_availability";

const TOOLS = TOOL_CATALOGUE.map(({ id, name, description }) => ({ id, name, description }));
const ids = (query: string) => search_tools(TOOLS, query).map((tool) => tool.id);

describe("the directory query", () => {
  it.each([
    ["请帮我 写口播！", "写口播"],
    ["我想要拍视频", "要拍视频"],
    ["帮我我想请想要做封面?", "做封面"],
    ["  帮我  ", ""],
  ])("%s normalises to %s", (query, normal) => {
    expect(normalise_query(query.trim())).toBe(normal);
  });

  it.each([
    // [query, ids that lead in this order, whether text matches may follow]
    ["我想拍视频", ["P16", "P07", "P08", "P09"]],
    ["帮我写口播", ["P08", "P07"]],
    ["第一次拍视频", ["P16", "P07", "P08"]],
    ["剪映", ["P18"]],
    ["预约", ["P21"]],
    ["没人看", ["C01", "P11", "P01"]],
  ])("%s puts its intent's tools first", (query, leading) => {
    expect(ids(query).slice(0, leading.length)).toEqual(leading);
  });

  it("lists text matches after the intent, in list order, each containing the words", () => {
    const tools = [
      { id: "X1", name: "外景", description: "教你拍视频的光线" },
      ...TOOLS,
      { id: "X2", name: "我想拍视频的清单", description: "" },
      { id: "X3", name: "无关", description: "" },
    ];
    expect(search_tools(tools, "我想拍视频").map((tool) => tool.id)).toEqual(["P16", "P07", "P08", "P09", "X1", "X2"]);
  });

  it("uses only the first matching intent: 第一次拍视频 leaves P09 out", () => {
    expect(ids("第一次拍视频")).not.toContain("P09");
  });

  it("finds a tool by its own words when no intent matches", () => {
    expect(ids("团购")).toEqual(["P13", "C03"]);
  });

  it.each([["帮我"], ["量子力学"], ["？！"]])("%s finds nothing", (query) => {
    expect(ids(query)).toEqual([]);
  });

  it("a blank query keeps the list as given", () => {
    expect(ids("   ")).toEqual(TOOLS.map((tool) => tool.id));
  });

  it("an intent tool missing from the list is simply absent", () => {
    const without = TOOLS.filter((tool) => tool.id !== "P16");
    expect(
      search_tools(without, "拍视频")
        .slice(0, 3)
        .map((tool) => tool.id),
    ).toEqual(["P07", "P08", "P09"]);
  });
});

describe("grouping", () => {
  it("keeps the fixed group order and puts unknown groups last", () => {
    const tools = [
      { id: "X99", name: "自建工具", group: "" },
      { id: "P12", name: "客户互动" },
      { id: "P01", name: "诊断" },
      { id: "Z01", name: "外部", group: "特别组" },
      { id: "P08", name: "口播", group: "内容策划" },
    ];
    expect(group_tools(tools, "").map((group) => [group.name, group.items.map((tool) => tool.id)])).toEqual([
      ["诊断定位", ["P01"]],
      ["内容策划", ["P08"]],
      ["转化矩阵", ["P12"]],
      ["其他工具", ["X99", "Z01"]],
    ]);
  });

  it("keeps the score order inside a group", () => {
    const groups = group_tools(TOOLS, "不知道拍什么");
    expect(groups.map((group) => group.name)).toEqual(["诊断定位", "内容策划"]);
    expect(groups[1].items.map((tool) => tool.id)).toEqual(["P07"]);
  });

  it("has no group when nothing matches", () => {
    expect(group_tools(TOOLS, "量子力学")).toEqual([]);
  });
});

describe("availability", () => {
  it.each([
    [{ id: "P01" }, { canOpen: true, canSubmit: true, reason: undefined }],
    [
      { id: "P01", enabled: false },
      { canOpen: false, canSubmit: false, reason: "已暂停" },
    ],
    [
      { id: "P01", allowed: false },
      { canOpen: true, canSubmit: false, reason: "当前账号未开通" },
    ],
    [
      { id: "P01", allowed: false, enabled: false, generation: { available: false, reason: "维护中" } },
      { canOpen: false, canSubmit: false, reason: "维护中" },
    ],
    [
      { id: "P01", generation: { available: true, reason: "忽略" } },
      { canOpen: true, canSubmit: true, reason: undefined },
    ],
  ])("%j", (tool, expected) => {
    expect(tool_availability(tool)).toEqual(expected);
  });

  it("hides the trial tools from every plan but trial", () => {
    const modules = [{ id: "T01" }, { id: "P01" }];
    expect(shown_tools(modules, "standard").map((tool) => tool.id)).toEqual(["P01"]);
    expect(shown_tools(modules, "trial").map((tool) => tool.id)).toEqual(["T01", "P01"]);
  });

  it("takes the first four completed tasks as recent results", () => {
    const tasks = ["completed", "running", "completed", "completed", "failed", "completed", "completed"].map(
      (status, index) => ({ id: String(index), status }),
    );
    expect(recent_results(tasks).map((task) => task.id)).toEqual(["0", "2", "3", "5"]);
  });
});
