import { useGuidedPage } from "./page_context";
import { action_body } from "./workflow_actions";

/** Sends one workflow action through the page's runner; a success replaces the shown record. */
export function useWorkflowAction(onDone: () => void = () => undefined) {
  const page = useGuidedPage();
  return (fields: { action: string } & Record<string, unknown>) => {
    const workflow = page.workflow;
    if (!workflow) return Promise.resolve();
    const body = action_body(workflow, fields);
    return page.run(async () => {
      const reply = await page.api.action(body);
      if (!page.isOpen()) return;
      page.invalidatePoll();
      page.setWorkflow(reply);
      page.clearPollError();
      onDone();
    });
  };
}
