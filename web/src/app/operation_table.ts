import { account_operations } from "../account/account_operations";
import { conversation_operation_factory } from "../conversation/conversation_operations";
import { learning_operation_factory } from "../learning/learning_operations";
import { management_operations } from "../staff/management_operations";
import { profile_operation_factory } from "../profile/profile_operations";
import { lesson_draft_operations } from "../teaching/lesson_operations";
import { tool_operation_factory } from "../tools/tool_operations";
import type { ShellOperationFactory } from "../shell";

/** The shell operations areas build, one factory per line; each runs once when a shell starts and
 *  may use the shell's core (state, requests, navigation, notices). An area names the slot of a
 *  step's run from the shell's `STEP_ORDER`. */
export const OPERATION_TABLE: readonly ShellOperationFactory[] = [
  learning_operation_factory,
  lesson_draft_operations,
  management_operations,
  account_operations,
  tool_operation_factory,
  conversation_operation_factory,
  profile_operation_factory,
];
