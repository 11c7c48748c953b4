import { MOST_PREPARED } from "./limits";

const REHEARSAL_MARK = "> 本机流程演练结果。没有调用真实 AI，不可作为经营建议。";
const REHEARSAL_TRAILER =
  "\n\n" +
  [
    "## 操作检查",
    "1. 已按当前账号档案保存输入。",
    "2. 已完成任务状态与积分结算流程。",
    "3. 可以复制、导出，或继续提交修改意见。",
    "",
    "## 下一步",
    "确认交互后，将接入正式模型并单独验收文字质量。",
  ].join("\n");
const BEGINNER_HEADING = "\n\n## 新手盲区提醒\n\n";
// "2. 2．先" -> "2. 先": the list number repeated by the writer is dropped.
const REPEATED_NUMBER = /^([123])\. \1[.．、](?=[^0-9])/gm;

// The texts prepared last, with the title each was prepared for: the parts of a result page each
// prepare the same text, with one of a few titles, at every poll.
const PREPARED: Array<{ text: string; title?: string; shown: string }> = [];

/** The result text prepared for display. The trailer and the title line are looked for at the ends
 *  of the text, the beginner notes in one search of it; a text is prepared once for each title. */
export function result_display_text(text: string, title?: string): string {
  const known = PREPARED.find((entry) => entry.text === text && entry.title === title);
  if (known) return known.shown;
  const shown = prepared(text, title);
  PREPARED.unshift({ text, title, shown });
  PREPARED.length = Math.min(PREPARED.length, MOST_PREPARED);
  return shown;
}

function prepared(text: string, title?: string): string {
  let shown = text;
  // The trailer first: only a rehearsal text, which ends with it, is searched for its mark.
  if (shown.endsWith(REHEARSAL_TRAILER) && shown.includes(REHEARSAL_MARK)) {
    shown = shown.slice(0, -REHEARSAL_TRAILER.length).replace("## 本次提交\n", "");
  }
  if (title) {
    const line_end = shown.indexOf("\n");
    if (line_end !== -1 && shown.slice(0, line_end).trim() === "# " + title) {
      shown = shown.slice(line_end + 1).replace(/^\s+/, "");
    }
  }
  const beginner = shown.lastIndexOf(BEGINNER_HEADING);
  if (beginner !== -1) {
    const start = beginner + BEGINNER_HEADING.length;
    shown = shown.slice(0, start) + shown.slice(start).replace(REPEATED_NUMBER, "$1. ");
  }
  return shown;
}
