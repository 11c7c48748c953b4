import { useState } from "react";
import { check_printable, print_result, type PrintMode } from "../native/result_commands";
import { result_page_mode } from "./page_mode";
import {
  create_print_snapshot,
  wait_for_after_print,
  type AfterPrintWaiter,
  type PrintSnapshot,
} from "./print_snapshot";
import { useSingleFlight } from "../ui/useSingleFlight";

const STOPPED: unique symbol = Symbol("stopped");

function status_for(answer: string, mode: PrintMode, platform: string | undefined): string {
  if (answer === "saved") return "PDF已保存。";
  if (answer === "cancelled") return platform === "ios" ? "已取消保存，成果仍保留在“我的成果”中。" : "";
  if (answer === "opened") return mode === "printer" ? "请在打印窗口选择打印机。" : "请在系统打印窗口选择保存为PDF。";
  return "";
}

/** "保存PDF" and "打印" of a result, through a print snapshot that alone is printed. `exportedText` is
 *  the result as the service exports it, which the core measures before it prints. */
export function ResultPrintButtons({
  taskId,
  title,
  text,
  exportedText,
  fail,
}: {
  taskId: string;
  title: string;
  text: string;
  exportedText?: string;
  fail: (message: string) => void;
}) {
  const { busy, run } = useSingleFlight<PrintMode>();
  // How the last run ended; cleared when a run starts.
  const [status, setStatus] = useState("");

  async function print_as(mode: PrintMode) {
    setStatus("");
    const page = result_page_mode();
    const platform = page.kind === "browser" ? undefined : page.platform;
    let snapshot: PrintSnapshot | undefined;
    let waiter: AfterPrintWaiter | undefined;
    try {
      // A text the core refuses for its size is refused here, before megabytes are drawn for nothing.
      if (page.kind !== "browser" && exportedText !== undefined) check_printable(exportedText);
      if (page.kind !== "mobile") snapshot = create_print_snapshot(title, text);
      // The text is read away from the page: the printout waits until it is drawn whole.
      await snapshot?.ready;
      if (snapshot?.isInvalidated()) return;
      if (page.kind === "browser" || (page.kind === "desktop" && mode === "printer")) waiter = wait_for_after_print();
      let request: Promise<string>;
      if (page.kind === "browser") {
        window.print();
        request = Promise.resolve("opened");
      } else {
        request = print_result(taskId, mode);
      }
      const stopped = snapshot
        ? snapshot.invalidated.then((): typeof STOPPED => STOPPED)
        : new Promise<never>(() => {});
      const answer = await Promise.race([request, stopped]);
      if (answer === STOPPED) return;
      if (waiter && answer === "opened") {
        await Promise.race([waiter.wait(), stopped]);
        if (snapshot?.isInvalidated()) return;
      }
      setStatus(status_for(answer, mode, platform));
    } catch (failure) {
      // A print dropped with its session ends silently.
      if (!snapshot?.isInvalidated()) fail(failure instanceof Error ? failure.message : "打印窗口未能打开。");
    } finally {
      waiter?.close();
      snapshot?.release();
    }
  }

  const shown = busy ? "正在准备…" : status;
  return (
    <>
      <button type="button" disabled={busy !== null} onClick={() => void run("pdf", print_as)}>
        保存PDF
      </button>
      <button type="button" disabled={busy !== null} onClick={() => void run("printer", print_as)}>
        打印
      </button>
      {shown ? <span role="status">{shown}</span> : null}
    </>
  );
}
