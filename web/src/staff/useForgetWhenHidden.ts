import { useEffect } from "react";

/** Runs `forget` whenever the page is hidden and when the caller goes away, so what it holds in
 *  memory does not outlive the operator's attention. */
export function useForgetWhenHidden(forget: () => void): void {
  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState === "hidden") forget();
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      document.removeEventListener("visibilitychange", onVisibility);
      forget();
    };
  }, [forget]);
}
