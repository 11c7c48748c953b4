import { useCallback, useEffect, useRef, useState } from "react";
import { failure_text, is_native_host } from "../native/bridge";
import { StepStopped, useRunShellStep } from "../shell";
import { useSingleFlight } from "../ui/useSingleFlight";
import { progress_text, read_update_progress, start_update_install, type UpdateInfo } from "./update_commands";
import { renew_update_check, shared_update_check } from "./update_session";

export type UpdateView = {
  info: UpdateInfo | undefined;
  busy: boolean;
  status: string;
  error: string;
  check: () => Promise<void>;
  install: () => Promise<void>;
};

const TEXT_CHECK_FAILED = "检查更新失败，请稍后重试。";
const TEXT_INSTALL_STARTED = "正在检查更新包…";
const TEXT_SAVE_FIRST = "请先保存草稿后更新：";
const TEXT_SAVE_FAILED = "草稿未能保存。";
const PROGRESS_POLL_MS = 350;

export const update_error_text = (failure: unknown) => failure_text(failure, TEXT_CHECK_FAILED);

export interface UpdateViewOptions {
  /** The shared check's failure is not shown (the shell's notice). */
  quiet?: boolean;
  /** A shell step stopped the installation and showed the member the unsaved work it waits for. */
  onStopped?: () => void;
}

/** One update view: the shared check's answer, and this view's own check and installation. */
export function useClientUpdate({ quiet = false, onStopped }: UpdateViewOptions = {}): UpdateView {
  const [info, set_info] = useState<UpdateInfo | undefined>(undefined);
  // Check and installation share one flight: neither starts while the other runs.
  const flight = useSingleFlight<"check" | "install">();
  const [status, set_status] = useState("");
  const [error, set_error] = useState("");
  const mounted = useRef(true);
  // Set once this view ran a check of its own, so the first shared answer cannot overwrite it.
  const checked_here = useRef(false);
  const poll_timer = useRef<ReturnType<typeof setInterval>>(undefined);
  const run_step = useRunShellStep();

  useEffect(() => {
    mounted.current = true;
    if (is_native_host()) {
      shared_update_check().then(
        (answer) => {
          if (mounted.current && !checked_here.current) set_info(answer);
        },
        (failure: unknown) => {
          if (mounted.current && !checked_here.current && !quiet) set_error(update_error_text(failure));
        },
      );
    }
    return () => {
      mounted.current = false;
      clearInterval(poll_timer.current);
    };
  }, [quiet]);

  const { run } = flight;
  const check = useCallback(
    () =>
      run("check", async () => {
        checked_here.current = true;
        set_error("");
        set_status("");
        try {
          const answer = await renew_update_check();
          if (mounted.current) set_info(answer);
        } catch (failure) {
          if (mounted.current) set_error(update_error_text(failure));
        }
      }),
    [run],
  );

  const install = useCallback(
    () =>
      run("install", async () => {
        set_error("");
        set_status(TEXT_INSTALL_STARTED);
        // Installing ends the application: the drafts the page keeps are saved first, and the
        // installation does not start while one could not be.
        try {
          await run_step("before-update");
        } catch (failure) {
          if (mounted.current) {
            set_status("");
            if (failure instanceof StepStopped) onStopped?.();
            else set_error(TEXT_SAVE_FIRST + failure_text(failure, TEXT_SAVE_FAILED));
          }
          return;
        }
        let installing = true;
        poll_timer.current = setInterval(() => {
          read_update_progress().then(
            (progress) => {
              const text = progress_text(progress);
              if (installing && mounted.current && text !== "") set_status(text);
            },
            () => undefined,
          );
        }, PROGRESS_POLL_MS);
        try {
          await start_update_install();
        } catch (failure) {
          if (mounted.current) {
            set_error(update_error_text(failure));
            set_status("");
          }
        } finally {
          installing = false;
          clearInterval(poll_timer.current);
        }
      }),
    [run, run_step, onStopped],
  );

  return { info, busy: flight.busy !== null, status, error, check, install };
}
