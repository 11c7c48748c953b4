import { useEffect, useState } from "react";

/** The current time in ms, re-read every second and never going backwards,
 *  so countdowns and expiry checks stay monotonic. */
export function use_clock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => {
      setNow((previous) => Math.max(previous, Date.now()));
    }, 1000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}
