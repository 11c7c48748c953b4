import { noteStatusLine } from "./note_draft";

describe("the note editor's status line", () => {
  it.each([
    ["草稿已保存，可在重新打开后恢复", "草稿已保存，可在重新打开后恢复。草稿不计入学习记录，仍需点击“保存笔记”。"],
    ["正在保存笔记草稿…", "正在保存笔记草稿…。草稿不计入学习记录，仍需点击“保存笔记”。"],
    ["草稿尚未保存：服务暂时繁忙", "草稿尚未保存：服务暂时繁忙。草稿不计入学习记录，仍需点击“保存笔记”。"],
    ["草稿尚未保存：草稿已有更新。", "草稿尚未保存：草稿已有更新。草稿不计入学习记录，仍需点击“保存笔记”。"],
  ])("%s", (status, line) => {
    expect(noteStatusLine(status)).toBe(line);
  });
});
