import { useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { useSingleFlight } from "../ui/useSingleFlight";
import { tool_usable, type ContinueToTool, type TaskRecord, type ToolPrefill, type ToolRecord } from "./task_record";
import { is_record } from "../native/reply_guards";

function prefill_of(reply: unknown): ToolPrefill {
  const input = is_record(reply) ? reply.input : undefined;
  return is_record(input) ? (input as ToolPrefill) : {};
}

/** "还想看其他选题？": runs the topic tool again with the same inputs through the hand-off road. */
export function NextBatchPanel({
  task,
  target,
  request,
  onPrepare,
}: {
  task: TaskRecord;
  target: ToolRecord | undefined;
  request: RequestFunction;
  onPrepare: ContinueToTool;
}) {
  const flight = useSingleFlight();
  const busy = flight.busy !== null;
  const [error, setError] = useState("");

  async function prepare() {
    if (!tool_usable(target)) return;
    let reply: unknown;
    let read = false;
    await flight.run(true, async () => {
      setError("");
      try {
        reply = await request(`/topic-batch-input?id=${encodeURIComponent(task.id)}`);
        read = true;
      } catch (failure) {
        setError(error_message(failure));
      }
    });
    // The hand-off road runs on its own: its draft check and dialog are not this panel's work.
    if (read) void onPrepare(target, prefill_of(reply), task);
  }

  return (
    <section className="task-versions">
      <h3>还想看其他选题？</h3>
      <p>先把这一批带入已有选题，核对后再提交新一批。打开不扣额度，原成果会保留。</p>
      <button
        type="button"
        className="button secondary"
        disabled={busy || !tool_usable(target)}
        onClick={() => void prepare()}
      >
        {busy ? "正在准备…" : "换一批选题"}
      </button>
      {error ? <p role="alert">{error}</p> : null}
    </section>
  );
}
