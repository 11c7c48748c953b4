// @vitest-environment node
import { browser_volume_name, export_failure_text, export_outcome_text, export_progress_text } from "./export_outcome";

describe("export texts", () => {
  it.each([
    [1, "Selvane-账号资料-00001.json"],
    [12, "Selvane-账号资料-00012.json"],
    [123456, "Selvane-账号资料-123456.json"],
  ])("volume %s downloads as %s", (part, name) => {
    expect(browser_volume_name(part)).toBe(name);
  });

  it.each([
    [true, 9, true, "已保存全部 9 个分卷。请将同一批导出的文件一起保留。"],
    [true, 9, false, "已发起全部 9 个分卷下载，请在浏览器下载列表核对是否完整。"],
    [false, 2, true, "导出已停止，已处理 2 个分卷，整账号资料尚未导出完成。"],
  ])("complete %s, %s volumes, native %s", (complete, count, native, text) => {
    expect(export_outcome_text(complete, count, native)).toBe(text);
  });

  it("counts the volumes handled before a failure and while running", () => {
    expect(export_failure_text("导出进度没有前进，已停止后续读取。", 3)).toBe(
      "导出进度没有前进，已停止后续读取。 已处理 3 个分卷；尚未确认整账号导出完成。",
    );
    expect(export_progress_text(4, true)).toBe("已保存 4 个分卷，正在继续。请完成系统保存或取消。");
    expect(export_progress_text(4, false)).toBe("已发起下载 4 个分卷，正在继续。请完成系统保存或取消。");
  });
});
