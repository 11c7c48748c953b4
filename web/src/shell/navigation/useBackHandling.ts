import { useEffect } from "react";
import { BACK_EVENT } from "../../ui/back_event";
import { classify_back_request } from "../back_request";
import type { ShellOperations } from "../store/operations";

function open_dialog(): HTMLDialogElement | null {
  return document.querySelector<HTMLDialogElement>("dialog[open]");
}

/** The host's back key while an account works in the shell (`active`): an open dialog is closed,
 *  elsewhere than home the shell leaves to home. */
export function useBackHandling({ leave_to_home }: ShellOperations, active: boolean, path: string): void {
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
}
