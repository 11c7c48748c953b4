import { useMemo, useState } from "react";
import type { ClientRequestFunction } from "../native/request_client";
import { copy_text } from "../ui/clipboard";
import { NextBatchPanel } from "./NextBatchPanel";
import { next_tool_prefill } from "./next_step";
import { NextSteps } from "./NextSteps";
import { read_topic_items } from "./result_extractions";
import { result_origin_text } from "./result_origin_text";
import { ResultActions } from "./ResultActions";
import { SectionCopy } from "./SectionCopy";
import {
  find_tool,
  origin_mode,
  tool_usable,
  type ContinueToTool,
  type TaskRecord,
  type ToolRecord,
} from "./task_record";
import { TopicGuidance } from "./TopicGuidance";
import { TopicList } from "./TopicList";
import { Reader } from "../ui/Reader";
import { result_display_text } from "../ui/result_display_text";
import { ResultBody } from "./ResultBody";
import { ToolCode } from "./tool_codes";

export type CompletedResultViewProps = {
  task: TaskRecord;
  modules: readonly ToolRecord[];
  notify: (text: string) => void;
  fail: (message: string) => void;
  onContinue: ContinueToTool;
  request: ClientRequestFunction;
};

const TEXT_RESULT_UNREADABLE = "成果内容格式不正确，暂时无法显示。";

/** The body of a completed direct-tool result: its text or topic list, actions and next steps. */
export function CompletedResultView(props: CompletedResultViewProps) {
  // Nothing to read, copy or hand on; a later read of the task may bring a readable one.
  if (props.task.resultUnreadable) return <p role="status">{TEXT_RESULT_UNREADABLE}</p>;
  // The chosen topic and the texts typed under the result belong to one task.
  return <CompletedResult key={props.task.id} {...props} />;
}

function CompletedResult({ task, modules, notify, fail, onContinue, request }: CompletedResultViewProps) {
  const items = read_topic_items(task);
  const [chosen, setChosen] = useState<number | null>(null);
  const [topicText, setTopicText] = useState("");

  const tool = find_tool(modules, task.module_id);
  const title = tool?.name || "我的成果";
  const origin = result_origin_text(task);
  const writer = find_tool(modules, ToolCode.videoScript);
  const can_write = tool_usable(writer) && topicText.trim() !== "";

  async function copy_topic(topic: string) {
    try {
      await copy_text(topic);
      notify("这条选题已复制");
    } catch {
      fail("复制未完成，请手动选择选题文字复制。");
    }
  }

  function write_script() {
    if (!can_write) return;
    void onContinue(writer, next_tool_prefill(ToolCode.videoScript, topicText), task);
  }

  const text = task.result ?? "";
  const mode = origin_mode(task);
  const origin_line = useMemo(
    () =>
      origin ? (
        <p className="result-origin">
          {origin}
          {mode === "model" ? " · 内容请结合实际情况核对" : ""}
        </p>
      ) : null,
    [origin, mode],
  );
  // The reader reads its chapters again whenever its content changes: a result's body is the same
  // element for as long as its text is the same.
  const result_body = useMemo(
    () => (
      <>
        {origin_line}
        <ResultBody text={text} title={tool?.name} moduleId={task.module_id} />
      </>
    ),
    [origin_line, text, tool?.name, task.module_id],
  );
  const section_text = useMemo(() => result_display_text(text, title), [text, title]);

  const actions = { task, title, notify, fail, download: request.download };
  return (
    <>
      <Reader actions={<ResultActions {...actions} compact />}>
        {items ? (
          <>
            {origin_line}
            <TopicList
              items={items}
              selected={chosen}
              onSelect={(index) => {
                setChosen(index);
                setTopicText(items[index].topic);
              }}
              onCopy={(topic) => void copy_topic(topic)}
              onNext={write_script}
              canContinue={can_write}
            />
            <TopicGuidance value={task.result_data?.guidance} />
            <NextBatchPanel
              task={task}
              target={find_tool(modules, ToolCode.topicLibrary)}
              request={request}
              onPrepare={onContinue}
            />
          </>
        ) : (
          result_body
        )}
      </Reader>
      <ResultActions {...actions} />
      {items ? null : <SectionCopy text={section_text} notify={notify} fail={fail} />}
      <NextSteps
        task={task}
        modules={modules}
        onContinue={onContinue}
        topicSelection={items ? { selected: chosen !== null, value: topicText, onChange: setTopicText } : undefined}
      />
    </>
  );
}
