// How a task moves on as it is read. A task may carry `advance`, a list of field changes applied
// one at a time on every read path (GET /api/tasks, /api/task, /api/history), so a client polling
// any of them watches it go from queued to running to completed. Each state is shown for at least
// STEP_MS from its first read, one poll interval of the interface, so pages and the shell polling
// side by side all see it, whichever reads first. A test may seed its own list through
// POST /__fake/account { fields: { tasks } }. A task seeded with `held: true` takes its steps only
// when the test says so (service.take_step), so a test that checks each state the page shows does
// not race the page's polls on a slow machine.
// `advance`, `held`, the time of the last step and the picture of its Word export (`wordPicture`,
// results.js) are never shown.
import { is_record } from "./contract.js";

export const tasks_of = (account) => account.tasks ?? [];
export const find_task = (account, id) => tasks_of(account).find((task) => task.id === id);

export const STEP_MS = 2_500;
// A task that ended (by its steps, a cancellation or a test setting it) takes no further step.
const ENDED = new Set(["completed", "failed", "cancelled"]);

export function shown(task) {
  const { advance: _advance, held: _held, stepShownAt: _shown_at, wordPicture: _picture, ...fields } = task;
  return fields;
}

const has_step = (task) => Array.isArray(task.advance) && task.advance.length > 0 && !ENDED.has(task.status);

/** Applies the task's next scripted step; false when it has none left or has ended. */
export function take_step(task) {
  if (!has_step(task)) return false;
  Object.assign(task, task.advance.shift());
  return true;
}

/** The task as this read shows it: moved on to its next scripted step once the state it shows has
 *  been shown for STEP_MS (unless it is held), and its retry link kept in step. */
export function read_task(state, account, task) {
  if (!task.held && has_step(task)) {
    task.stepShownAt ??= state.now();
    if (state.now() - task.stepShownAt >= STEP_MS) {
      take_step(task);
      task.stepShownAt = state.now();
    }
  }
  const retry = is_record(task.retry) ? find_task(account, task.retry.id) : undefined;
  if (retry) task.retry = { id: retry.id, status: retry.status };
  return shown(task);
}

/** The steps of a new task: queued when made, then running, then completed with `result`. */
export const progress_to = (result) => [{ status: "running" }, { status: "completed", result }];
