import type { WorkflowRecord } from "../workflow/api/records";
import { capability_name, generation_origin_note } from "../workflow/api/workflow_records";
import { ManualReviewRecords } from "../workflow/steps/ManualReviewRecords";
import { StepOutputView } from "../workflow/steps/StepOutputView";
import { TaskStatusLabels } from "./task_status";
import { topic_list_data } from "./topic_list";
import { TopicListContent } from "./TopicListContent";

/** A workflow's steps with their saved results inline; a step without one shows its progress. */
export function WorkflowCardSteps({ workflow }: { workflow: WorkflowRecord }) {
  const steps = workflow.steps;
  return steps.map((step, index) => {
    const n = index + 1;
    const topicData = step.output ? topic_list_data(step.output.data) : undefined;
    return (
      <div className="conversation-workflow-step" key={step.taskId || index}>
        {steps.length > 1 ? (
          <p className="conversation-workflow-step-label">
            第 {n} 步 · {capability_name(step.toolId)}
          </p>
        ) : null}
        <ManualReviewRecords workflow={workflow} taskId={step.taskId} />
        {step.output ? (
          <section className="conversation-inline-result" aria-label={"第 " + n + " 步成果"}>
            <StepOutputView
              output={step.output}
              origin={generation_origin_note(step.generationOrigin)}
              content={topicData ? <TopicListContent data={topicData} output={step.output} /> : undefined}
            />
          </section>
        ) : (
          <p className="conversation-workflow-progress">
            {TaskStatusLabels[step.status] ?? "正在读取保存的正文"}
            {step.error ? " · " + step.error : ""}
          </p>
        )}
      </div>
    );
  });
}
