import { useEffect, useRef, useState } from "react";

/** The current time in ms, re-read every second and on every render and never
 *  going backwards, so countdowns and expiry checks stay monotonic. Reading it
 *  on render too keeps a countdown that starts between two ticks from showing
 *  one second more than the service gave. */
export function useClock(): number {
  const [tick, setTick] = useState(() => Date.now());
  const latest = useRef(tick);
  useEffect(() => {
    const timer = window.setInterval(() => setTick(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, []);
  latest.current = Math.max(latest.current, tick, Date.now());
  return latest.current;
}
