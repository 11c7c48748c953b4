import { useCallback, useEffect, useState } from "react";
import { BACK_EVENT } from "../../ui/back_event";

// The conversation page's own sidebar menu answers a back request itself while expanded.
function conversation_menu_open(): boolean {
  return document.querySelector('.conversation-sidebar-more [aria-expanded="true"]') !== null;
}

function focus_after_close() {
  requestAnimationFrame(() => {
    const target =
      document.querySelector<HTMLElement>(".cv-menu-toggle") ??
      document.querySelector<HTMLElement>('button[aria-label="打开会话菜单"]');
    target?.focus();
  });
}

/** The narrow-window menu: open or closed, closed again by the backdrop, Escape, a host back
 *  request and every change of path. */
export function useShellMenu(path: string) {
  const [open, setOpen] = useState(false);
  const close = useCallback(() => setOpen(false), []);
  const toggle = useCallback(() => setOpen((value) => !value), []);
  const dismiss = useCallback(() => {
    setOpen(false);
    focus_after_close();
  }, []);

  useEffect(() => setOpen(false), [path]);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || conversation_menu_open()) return;
      dismiss();
    };
    // Claimed in the capture phase, before the shell's own back handling sees the request.
    const onBack = (event: Event) => {
      if (event.defaultPrevented || conversation_menu_open()) return;
      event.preventDefault();
      dismiss();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener(BACK_EVENT, onBack, true);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener(BACK_EVENT, onBack, true);
    };
  }, [open, dismiss]);

  return { open, toggle, close, dismiss };
}
