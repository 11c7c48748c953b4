import { useCallback, useEffect, useRef, useState } from "react";
import { ViewPaths, type ViewKey } from "./view_paths";

const GUIDED_PREFIX = "/prompt-r1";

interface Inputs {
  path: string;
  accountId: string;
  navigate: (path: string, replace?: boolean) => void;
  contentMode: boolean;
  setView: (key: ViewKey) => void;
  dropCurrentTask: () => void;
  setPageError: (text: string) => void;
}

/** Menu navigation between views, the profile view's way back, and the way back from a result. */
export function use_view_navigation({ path, accountId, navigate, contentMode, setView, dropCurrentTask, setPageError }: Inputs) {
  const [profileReturnPath, setProfileReturnPath] = useState("/home");
  // A result opened from the points ledger returns there, to the page it was opened from.
  const [ledger, setLedger] = useState<{ opened: boolean; page: number }>({ opened: false, page: 1 });
  const pathRef = useRef(path);
  pathRef.current = path;

  useEffect(() => setLedger({ opened: false, page: 1 }), [accountId]);

  useEffect(() => {
    if (path === "/home") setProfileReturnPath("/home");
  }, [path]);

  const go_to_view = useCallback(
    (requested: ViewKey) => {
      const current = pathRef.current;
      if (requested === "profile") setProfileReturnPath(current.startsWith(GUIDED_PREFIX) ? current : "/home");
      if (requested !== "wallet") setLedger((mark) => (mark.opened ? { ...mark, opened: false } : mark));
      const key: ViewKey = contentMode && requested === "tools" ? "r1" : requested;
      setView(key);
      const target = key === "r1" ? GUIDED_PREFIX : ViewPaths[key];
      if (target) navigate(target);
      setPageError("");
      dropCurrentTask();
    },
    [contentMode, navigate, setView, setPageError, dropCurrentTask],
  );

  const return_to_results = useCallback(() => {
    go_to_view(ledger.opened ? "wallet" : "history");
  }, [go_to_view, ledger.opened]);

  const results_back_label = ledger.opened ? "返回积分记录（第 " + ledger.page + " 页）" : "返回我的成果";

  return {
    go_to_view,
    return_to_results,
    results_back_label,
    profileReturnPath,
    setProfileReturnPath,
    ledger,
    setLedger,
  };
}
