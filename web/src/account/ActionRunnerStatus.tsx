import { ErrorAlert } from "../ui/ErrorAlert";
import type { ActionRunner } from "./action_runner";

/** A panel runner's error, and while an outcome is unknown, `unknownText` with the replay of the
 *  stored request. */
export function ActionRunnerStatus({ runner, unknownText }: { runner: ActionRunner; unknownText: string }) {
  return (
    <>
      <ErrorAlert text={runner.error} />
      {runner.unknown ? (
        <div role="status">
          <p>{unknownText}</p>
          {runner.canReplay ? (
            <button
              type="button"
              className="button secondary"
              disabled={runner.busy}
              onClick={() => void runner.retry()}
            >
              核对原请求
            </button>
          ) : null}
        </div>
      ) : null}
    </>
  );
}
