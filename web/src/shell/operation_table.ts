import { account_operations } from "../account/account_operations";
import { conversation_operation_factory } from "../conversation/conversation_operations";
import { learning_operation_factory } from "../learning/learning_operations";
import { management_operations } from "../staff/management_operations";
import { profile_operation_factory } from "../profile/profile_operations";
import { lesson_draft_operations } from "../teaching/lesson_operations";
import { tool_operation_factory } from "../tools/tool_operations";
import type { ShellOperationFactory } from "./store/operations";

/** The shell operations areas build, one factory per line; each runs once when a shell starts and
 *  may use the shell's core (state, requests, navigation, notices). */
export const OPERATION_TABLE: readonly ShellOperationFactory[] = [
  learning_operation_factory,
  lesson_draft_operations,
  management_operations,
  account_operations,
  tool_operation_factory,
  conversation_operation_factory,
  profile_operation_factory,
];

/** The order of the areas' runs in each shell step (signing out, going home, installing an
 *  update), whatever order the factories above run in: first the unsaved work that only the
 *  member can settle (the step stops and shows it), then the question about unsent conversation
 *  text, and only then the saves, so nothing is saved for a sign-out the member then calls off. */
export const STEP_ORDER = [
  "unsaved-note",
  "unsaved-profile",
  "unsent-conversation",
  "lesson-drafts",
  "tool-drafts",
] as const;

export type StepSlot = (typeof STEP_ORDER)[number];
