import { useState } from "react";
import { BrandBlock } from "./BrandBlock";
import { error_message } from "../native/request_error";
import { invalidate_print_job } from "./print_job";
import { ErrorAlert } from "../ui/ErrorAlert";
import { useSingleFlight } from "../ui/useSingleFlight";
import { RenderFailure } from "./ErrorBoundary";
import { navigate } from "./path_router";
import type { ServiceRequests } from "./service_requests";

const TEXT_SHELL_FAILED = "工作台暂时无法显示，请重新加载。";

/** What shows when the signed-in shell itself failed to render: a fresh shell (which reads the
 *  status and the account again), or signing out first. */
export function ShellFailure({ requests, onRestart }: { requests: ServiceRequests; onRestart: () => void }) {
  const { busy, run } = useSingleFlight();
  const [error, setError] = useState("");
  const sign_out = () =>
    run(true, async () => {
      setError("");
      try {
        invalidate_print_job();
        await requests.service_request("/logout", {});
        navigate("/login", true);
        onRestart();
      } catch (failure) {
        setError(error_message(failure));
      }
    });
  return (
    <main className="lifecycle-receipt">
      <BrandBlock />
      <RenderFailure
        text={TEXT_SHELL_FAILED}
        retryLabel="重新加载"
        onRetry={onRestart}
        onSignOut={() => void sign_out()}
        signOutBusy={busy !== null}
      />
      <ErrorAlert text={error} />
    </main>
  );
}
