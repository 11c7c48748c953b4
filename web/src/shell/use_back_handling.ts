import { useCallback, useEffect, useRef, useState } from "react";
import { error_message } from "../native/request_error";
import { BACK_EVENT } from "../ui/back_event";
import { classify_back_request } from "./back_request";
import { collect_leave_messages } from "./leave_confirmation";

const TEXT_SAVE_FIRST = "请先保存草稿后返回：";

export interface LeaveQuestion {
  messages: string[];
  resolve: (leave: boolean) => void;
}

interface Inputs {
  /** False while nobody is signed in or the account is refused on this platform. */
  active: boolean;
  path: string;
  navigate: (path: string, replace?: boolean) => void;
  /** Saves the unsaved direct-tool drafts; a failure keeps the user where they are. */
  flushDrafts: () => Promise<void>;
  dropCurrentTask: () => void;
  setPageError: (text: string) => void;
}

function open_dialog(): HTMLDialogElement | null {
  return document.querySelector<HTMLDialogElement>("dialog[open]");
}

/** The host's back key and the way home: asks before dropping unsaved work, saves drafts, and
 *  goes to the home page in place of the current entry. */
export function use_back_handling({ active, path, navigate, flushDrafts, dropCurrentTask, setPageError }: Inputs) {
  const [question, setQuestion] = useState<LeaveQuestion | null>(null);
  const inFlight = useRef(false);
  const latest = useRef({ flushDrafts, dropCurrentTask, setPageError, navigate });
  latest.current = { flushDrafts, dropCurrentTask, setPageError, navigate };

  const leave_to_home = useCallback(async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    try {
      const messages = collect_leave_messages();
      if (messages.length > 0) {
        const leave = await new Promise<boolean>((resolve) => setQuestion({ messages, resolve }));
        setQuestion(null);
        if (!leave) return;
      }
      await latest.current.flushDrafts();
      latest.current.navigate("/home", true);
      latest.current.dropCurrentTask();
      latest.current.setPageError("");
    } catch (failure) {
      latest.current.setPageError(TEXT_SAVE_FIRST + error_message(failure));
    } finally {
      inFlight.current = false;
    }
  }, []);

  const request_back = useCallback(() => {
    const host = (window as { SelvaneNavigation?: { requestBack?: unknown } }).SelvaneNavigation;
    if (typeof host?.requestBack === "function") {
      (host.requestBack as () => void)();
      return;
    }
    void leave_to_home();
  }, [leave_to_home]);

  useEffect(() => {
    if (!active) return;
    const onBack = (event: Event) => {
      if (event.defaultPrevented) return;
      const dialog = open_dialog();
      const decision = classify_back_request(event, document.activeElement, dialog !== null, path !== "/home");
      if (decision === "close-dialog" && dialog) {
        if (dialog.dispatchEvent(new Event("cancel", { cancelable: true }))) dialog.close();
      } else if (decision === "navigate") {
        void leave_to_home();
      }
    };
    window.addEventListener(BACK_EVENT, onBack);
    return () => window.removeEventListener(BACK_EVENT, onBack);
  }, [active, path, leave_to_home]);

  return { question, leave_to_home, request_back };
}
