import { useMemo } from "react";
import { CopyIcon } from "../ui/icons";
import { result_display_text } from "../ui/result_display_text";
import { copy_text } from "../ui/clipboard";
import { ResultExportButtons, type DownloadResult } from "./ResultExportButtons";
import { ResultPrintButtons } from "./ResultPrintButtons";
import { ResultShareButton } from "./ResultShareButton";

/** What the actions need of a result; a guided-workflow step hands over just these. */
export type ActionableResult = { id: string; result?: string; printText?: string };

/** The action bar of one result: copy the whole text, export, print and share. */
export function ResultActions({
  task,
  title,
  notify,
  fail,
  download,
  compact = false,
}: {
  task: ActionableResult;
  title: string;
  notify: (text: string) => void;
  fail: (message: string) => void;
  download: DownloadResult;
  compact?: boolean;
}) {
  const result = task.result ?? "";
  const shown = useMemo(() => result_display_text(result), [result]);
  const printed = useMemo(() => result_display_text(task.printText || result, title), [task.printText, result, title]);

  async function copy_all() {
    try {
      await copy_text(shown);
      notify("已复制完整内容");
    } catch {
      fail("复制失败，请手动选择文字");
    }
  }

  const print_and_share = (
    <>
      <ResultPrintButtons taskId={task.id} title={title} text={printed} exportedText={task.result} fail={fail} />
      <ResultShareButton taskId={task.id} text={shown} fail={fail} />
    </>
  );

  return (
    <div className="result-actions">
      <button type="button" onClick={() => void copy_all()}>
        <CopyIcon width={16} /> 复制全文
      </button>
      <ResultExportButtons taskId={task.id} download={download} fail={fail} />
      {compact ? (
        <details className="cv-more-actions">
          <summary>更多操作</summary>
          <div>{print_and_share}</div>
        </details>
      ) : (
        print_and_share
      )}
    </div>
  );
}
