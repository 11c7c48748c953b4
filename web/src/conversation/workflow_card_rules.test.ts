// @vitest-environment node
import type { WorkflowScope } from "../workflow/api/records";
import { read_workflow } from "../workflow/api/records";
import { candidate_offers, positioning_candidates } from "./workflow_card_rules";

const workflow = (allowedActions: string[], status = "completed", mode = "workflow") =>
  read_workflow({
    id: "wf-1",
    expectedVersion: 2,
    state: "waiting_selection",
    mode,
    allowedActions,
    steps: [
      {
        taskId: "task-1",
        toolId: "M04-01",
        stepKey: "topics",
        status,
        output: {
          status: "draft",
          data: {
            topics: [{ topicId: "t1", title: "选题一" }],
            copies: [{ copyVersionId: "v1", duration: 30 }],
            days: [
              { dayId: "d1", copies: [{ copyVersionId: "v2" }] },
              { dayId: "d2", copies: [{ copyVersionId: "v3" }], selectedCopyVersionId: "v3" },
            ],
            pendingSelections: ["d2"],
            positionings: [{ variant: "reach", summary: "引流" }],
          },
        },
      },
    ],
  });

describe("the choices a workflow card offers", () => {
  it.each<[string, string[], string, Array<[string, string, unknown]>]>([
    [
      "a topic to choose",
      ["select_topic"],
      "completed",
      [["wf-1:topics", "t1", { action: "select_topic", taskId: "task-1", topicId: "t1" }]],
    ],
    [
      "the script and only the waiting day's script",
      ["select_script"],
      "completed",
      [
        ["wf-1:copies", "v1", { action: "select_script", taskId: "task-1", copyVersionId: "v1" }],
        ["wf-1:day:1", "v3", { action: "select_script", taskId: "task-1", copyVersionId: "v3", dayIndex: 1 }],
      ],
    ],
    ["nothing the actions do not allow", ["continue"], "completed", []],
    ["nothing before the last step completed", ["select_topic", "select_script"], "running", []],
  ])("%s", (_case, allowed, status, expected) => {
    const record = workflow(allowed, status);
    const offers = candidate_offers(record, record.steps.at(-1));
    expect(offers.map((offer) => [offer.group, offer.items[0]?.id, offer.fields(offer.items[0]?.id ?? "")])).toEqual(
      expected,
    );
  });

  it("a waiting day shows its own chosen script and title", () => {
    const record = workflow(["select_script"]);
    const day = candidate_offers(record, record.steps.at(-1)).at(-1);
    expect([day?.title, day?.selectedId]).toEqual(["发布日 2：选择口播", "v3"]);
  });

  it.each<[string, Partial<WorkflowScope> | undefined, string, string[]]>([
    ["where the scope may activate", { canActivatePositioning: true }, "workflow", ["reach"]],
    ["not where it may not", { canActivatePositioning: false }, "workflow", []],
    ["not before the scope is read", undefined, "workflow", []],
    ["not in a service before it is settled", { canActivatePositioning: true }, "service", []],
  ])("positionings are offered %s", (_case, scope, mode, expected) => {
    const record = workflow([], "completed", mode);
    const offered = positioning_candidates(record, record.steps.at(-1), scope as WorkflowScope | undefined);
    expect(offered.map((item) => item.id)).toEqual(expected);
  });
});
