import { useState } from "react";
import { share_result } from "../native/result_commands";
import { result_page_mode } from "./page_mode";
import { useSingleFlight } from "../ui/useSingleFlight";

function share_function(): ((data: ShareData) => Promise<void>) | undefined {
  return typeof navigator.share === "function" ? navigator.share.bind(navigator) : undefined;
}

/** "系统分享" of a result: the mobile shells' own share, else the web view's share function. */
export function ResultShareButton({
  taskId,
  text,
  fail,
}: {
  taskId: string;
  text: string;
  fail: (message: string) => void;
}) {
  const { busy, run } = useSingleFlight();
  // How the last run ended; cleared when a run starts.
  const [status, setStatus] = useState("");
  const native_share = result_page_mode().kind === "mobile";
  const share = share_function();
  if (!native_share && !share) return null;

  async function open_share() {
    setStatus("");
    try {
      if (native_share) {
        await share_result(taskId);
        setStatus("已打开系统分享，请自行选择应用；取消不会扣分。");
      } else {
        await share!({ title: "我的成果", text });
      }
    } catch (failure) {
      // Closing the share sheet is the user's choice, not a failure.
      if ((failure as { name?: unknown } | null)?.name !== "AbortError") {
        fail(failure instanceof Error ? failure.message : "分享暂未打开，请重试。");
      }
    }
  }

  return (
    <>
      <button type="button" disabled={busy !== null} onClick={() => void run(true, open_share)}>
        {busy ? "正在打开分享…" : "系统分享"}
      </button>
      {status ? <span role="status">{status}</span> : null}
    </>
  );
}
