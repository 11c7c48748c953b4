// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  appeal_prefill,
  bio_choices,
  competitor_topics,
  difference_topics,
  outline_for_handoff,
  read_topic_items,
  script_for_handoff,
  storyboard_for_handoff,
} from "./result_extractions";
import { result_origin_text } from "./result_origin_text";
import { completed_task, topic_items, topic_task } from "./testing/records";

describe("read_topic_items", () => {
  it("reads the 20 topics of a completed topic result", () => {
    expect(read_topic_items(topic_task())).toEqual(topic_items());
  });

  it.each([
    ["19 items", { result_data: { type: "topics", items: topic_items(19) } }],
    [
      "a blank topic",
      { result_data: { type: "topics", items: [...topic_items(19), { category: "类", topic: "  " }] } },
    ],
    [
      "a topic that is no text",
      { result_data: { type: "topics", items: [...topic_items(19), { category: "类", topic: 7 }] } },
    ],
    ["another type", { result_data: { type: "script", items: topic_items() } }],
    ["another tool", { module_id: "P08" }],
    ["a task still running", { status: "running" }],
  ])("gives nothing for %s", (_case, fields) => {
    expect(read_topic_items(topic_task(fields))).toBeUndefined();
  });
});

describe("result_origin_text", () => {
  it.each([
    ["completed", { mode: "simulation" }, "演练成果"],
    ["completed", { mode: "model" }, "AI 生成"],
    ["completed", { mode: "other" }, "来源未记录"],
    ["completed", null, "来源未记录"],
    ["failed", { mode: "model" }, ""],
  ])("a %s task of origin %j reads %j", (status, origin, text) => {
    expect(result_origin_text(completed_task({ status, generation_origin: origin }))).toBe(text);
  });
});

describe("hand-off extractions", () => {
  it("takes the script of a first-video or script result, as stored", () => {
    const first = completed_task({
      module_id: "P16",
      result_data: { type: "first-video", output: { video: { script: " 口播 " } } },
    });
    expect(script_for_handoff(first)).toBe(" 口播 ");
    const script = completed_task({ module_id: "T02", result_data: { type: "script", output: { script: "稿" } } });
    expect(script_for_handoff(script)).toBe("稿");
    expect(
      script_for_handoff(completed_task({ result_data: { type: "script", output: { script: " " } } })),
    ).toBeUndefined();
  });

  it("writes a storyboard only when every shot is complete", () => {
    const shot = { duration: "3秒", visual: "门头", narration: "欢迎", tip: "稳住" };
    const task = (shots: unknown[]) =>
      completed_task({ module_id: "P09", result_data: { type: "storyboard", output: { shots } } });
    expect(storyboard_for_handoff(task([shot, { ...shot, duration: "5秒" }]))).toBe(
      "### 镜头 1\n\n**时长：** 3秒\n\n**画面内容：** 门头\n\n**口播文案：** 欢迎\n\n**拍摄提示：** 稳住\n\n" +
        "### 镜头 2\n\n**时长：** 5秒\n\n**画面内容：** 门头\n\n**口播文案：** 欢迎\n\n**拍摄提示：** 稳住",
    );
    expect(storyboard_for_handoff(task([shot, { ...shot, tip: "" }]))).toBeUndefined();
    expect(storyboard_for_handoff(task([]))).toBeUndefined();
  });

  it("takes an outline only from the copy mode of a benchmark", () => {
    const task = (mode: string) =>
      completed_task({
        module_id: "P04",
        result_data: {
          type: "benchmark",
          output: {
            mode,
            outline: [
              { seconds: "0-3", content: "开场" },
              { seconds: "3-10", content: "展示" },
            ],
          },
        },
      });
    expect(outline_for_handoff(task("抄内容"))).toBe("0-3秒：开场\n3-10秒：展示");
    expect(outline_for_handoff(task("改写"))).toBeUndefined();
  });

  it("numbers topic choices by their place in the stored lists and skips blank episodes", () => {
    const difference = completed_task({
      module_id: "C07",
      result_data: {
        type: "difference",
        output: { series: [{ direction: "手艺", episodes: ["甲", " ", "丙"] }, { direction: 3 }] },
      },
    });
    expect(difference_topics(difference)).toEqual([
      { id: "0:0", series: "手艺", topic: "甲" },
      { id: "0:2", series: "手艺", topic: "丙" },
    ]);
    const competitors = completed_task({
      module_id: "C03",
      result_data: {
        type: "competitors",
        output: { topics: [{ title: "题", approach: "拍法甲" }, { title: "缺拍法" }] },
      },
    });
    expect(competitor_topics(competitors)).toEqual([{ id: "0", series: "本周选题", topic: "题\n拍法：拍法甲" }]);
  });

  it("offers six bios only when both lists hold exactly three complete ones", () => {
    const bio = (style: string) => ({ style, who: "谁", offer: "提供", contact: "联系" });
    const kit = (business: unknown[]) =>
      completed_task({
        module_id: "P05",
        result_data: {
          type: "account-kit",
          output: { personal: { bios: [bio("亲切"), bio("专业"), bio("活泼")] }, business: { bios: business } },
        },
      });
    const choices = bio_choices(kit([bio("稳重"), bio("简洁"), bio("热情")]));
    expect(choices?.map((choice) => [choice.id, choice.label])).toEqual([
      ["personal-0", "个人号 · 亲切"],
      ["personal-1", "个人号 · 专业"],
      ["personal-2", "个人号 · 活泼"],
      ["business-0", "企业认证号 · 稳重"],
      ["business-1", "企业认证号 · 简洁"],
      ["business-2", "企业认证号 · 热情"],
    ]);
    expect(choices?.[0].text).toBe("谁\n提供\n联系");
    expect(bio_choices(kit([bio("稳重"), bio("简洁")]))).toBeUndefined();
  });

  it.each([
    [
      "the diagnosis input over the task input",
      {
        input: { accountReference: "旧" },
        result_data: { type: "diagnosis", input: { accountReference: "主页", violationNotice: "是，已收到违规通知" } },
      },
      { content: "主页", violationType: "收到违规通知" },
    ],
    ["only the violation", { input: { violationNotice: "是，已收到违规通知" } }, { violationType: "收到违规通知" }],
    ["nothing", { input: { accountReference: "" } }, {}],
  ])("appeal_prefill takes %s", (_case, fields, prefill) => {
    expect(appeal_prefill(completed_task({ module_id: "P01", ...fields }))).toEqual(prefill);
  });

  it("gives no appeal prefill for another tool", () => {
    expect(appeal_prefill(completed_task({ module_id: "P04", input: { accountReference: "主页" } }))).toEqual({});
  });
});
