import { useState } from "react";
import type { ExportFormat } from "../native/request_client";
import { save_result_file } from "../native/result_commands";
import { DownloadIcon } from "../ui/icons";
import { result_page_mode } from "./page_mode";
import { useSingleFlight } from "../ui/useSingleFlight";

export type DownloadResult = (taskId: string, format: ExportFormat) => Promise<Blob>;

const FORMATS: Array<{ format: ExportFormat; label: string }> = [
  { format: "txt", label: "TXT" },
  { format: "docx", label: "Word" },
];
const LINK_RELEASE_MS = 60_000;

function download_in_browser(file: Blob, format: ExportFormat): void {
  const address = URL.createObjectURL(file);
  const link = document.createElement("a");
  link.href = address;
  link.download = `我的成果.${format}`;
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    setTimeout(() => {
      link.remove();
      URL.revokeObjectURL(address);
    }, LINK_RELEASE_MS);
  }
}

/** The text file and Word document of a result, saved through the save dialog or downloaded. */
export function ResultExportButtons({
  taskId,
  download,
  fail,
}: {
  taskId: string;
  download: DownloadResult;
  fail: (message: string) => void;
}) {
  const { busy, run } = useSingleFlight<ExportFormat>();
  // How the last run ended; cleared when a run starts.
  const [status, setStatus] = useState("");

  async function export_as(format: ExportFormat) {
    setStatus("");
    try {
      const file = await download(taskId, format);
      if (result_page_mode().kind === "browser") {
        download_in_browser(file, format);
        setStatus("已发起下载，请在浏览器下载列表中查看。");
      } else if (await save_result_file(file, format)) {
        setStatus("已保存到你选择的位置。");
      } else {
        setStatus("已取消保存，成果仍保留在“我的成果”中。");
      }
    } catch (failure) {
      fail(failure instanceof Error ? failure.message : "导出暂未完成，请重试。");
    }
  }

  return (
    <>
      {FORMATS.map(({ format, label }) => (
        <button
          key={format}
          type="button"
          disabled={busy !== null}
          aria-busy={busy === format}
          onClick={() => void run(format, export_as)}
        >
          {busy === format ? (
            <>
              <span className="button-spinner" aria-hidden="true" /> 正在导出…
            </>
          ) : (
            <>
              <DownloadIcon width={16} /> {label}
            </>
          )}
        </button>
      ))}
      {status ? <span role="status">{status}</span> : null}
    </>
  );
}
