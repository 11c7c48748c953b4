import { useEffect, useRef, useState } from "react";

/** The current time in ms, re-read every second until `until` has passed and on every render,
 *  never going backwards, so countdowns and expiry checks stay monotonic. With nothing left to
 *  count down (`until` in the past, or 0) no timer runs, so an idle page renders nothing. Reading
 *  it on render too keeps a countdown that starts between two ticks from showing one second more
 *  than the service gave. */
export function useClock(until: number): number {
  const [tick, setTick] = useState(() => Date.now());
  const latest = useRef(tick);
  useEffect(() => {
    if (!(Date.now() < until)) return;
    const timer = window.setInterval(() => {
      const time = Date.now();
      setTick(time);
      // The tick at or after `until` is the last: it shows the countdown ended.
      if (!(time < until)) window.clearInterval(timer);
    }, 1000);
    return () => window.clearInterval(timer);
  }, [until]);
  latest.current = Math.max(latest.current, tick, Date.now());
  return latest.current;
}
