import { path_segment_after } from "./view_paths";

const WORKFLOWS_PREFIX = "/prompt-r1/workflows/";
const RETURN_KEY_PREFIX = "selvane-conversation-workflow:";

/** Lets the workflow page opened from a thread offer the way back to it. */
export function remember_workflow_return(workflow_id: string, conversation_id: string): void {
  try {
    sessionStorage.setItem(RETURN_KEY_PREFIX + workflow_id, conversation_id);
  } catch {
    // Without the tab's storage the workflow page offers no way back.
  }
}

// The conversation from which a guided workflow was opened, as this tab remembers it.
export function workflow_return_conversation(path: string): string | undefined {
  if (!path.startsWith(WORKFLOWS_PREFIX)) return undefined;
  const workflow_id = path_segment_after(path, WORKFLOWS_PREFIX);
  if (workflow_id === "") return undefined;
  try {
    return sessionStorage.getItem(RETURN_KEY_PREFIX + workflow_id) ?? undefined;
  } catch {
    return undefined;
  }
}
