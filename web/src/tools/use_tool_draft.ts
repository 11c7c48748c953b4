import { useEffect, useSyncExternalStore } from "react";
import { useShellOperations } from "../shell";
import type { DraftView, HandoffSeed } from "./tool_drafts";
import type { ToolDraftBook } from "./tool_drafts";
import type { ToolField } from "./tool_fields";

/** The draft of the form shown: selects it in the shell's draft keeper and follows it. */
export function useToolDraft(key: {
  accountId: string;
  profileId: string;
  toolId: string;
  fields: readonly ToolField[];
  seed: HandoffSeed | null;
}): DraftView & { book: ToolDraftBook } {
  const book = useShellOperations().tool_drafts;
  const { accountId, profileId, toolId, fields, seed } = key;
  useEffect(() => {
    book.select({ accountId, profileId, toolId, fields, seed });
  }, [book, accountId, profileId, toolId, fields, seed]);
  useEffect(() => () => book.release(), [book]);
  const view = useSyncExternalStore(book.subscribe, book.snapshot);
  return { ...view, book };
}
