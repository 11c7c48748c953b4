import { useEffect, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { first_stock_path } from "./agent_stock";

/** The stock panel's first read, begun before the panel could mount; taken once. */
export interface StartedStockRead {
  readonly accountId: string;
  readonly path: string;
  reply: Promise<unknown> | null;
  /** The reply once it has come, so that a panel mounted after it shows it in its first render. */
  answer?: { value: unknown };
}

/** The reply of the started read of `path` when it has come and is not taken yet. */
export function started_answer(started: StartedStockRead | null | undefined, path: string): unknown {
  return started && started.reply && started.path === path ? started.answer?.value : undefined;
}

/** The started reply when it is the read of `path` and not taken yet; the next call gets null, so
 *  a panel mounted again, or a read again, asks the service afresh. */
export function take_started_read(started: StartedStockRead | null | undefined, path: string): Promise<unknown> | null {
  if (!started || started.path !== path) return null;
  const { reply } = started;
  started.reply = null;
  return reply;
}

/** While the page that holds the stock panel still waits for its own data (the panel needs its
 *  accounts), begins the panel's first read, so that it runs beside that data's read instead of
 *  after it. The panel takes the read over when it mounts and shows its failure as its own. */
export function useStartedStockRead(
  account: { id: string; role: string },
  request: RequestFunction,
  waiting: boolean,
): StartedStockRead | null {
  const [started, setStarted] = useState<StartedStockRead | null>(null);
  // The latest request function is used, but a new one alone starts no read.
  const requestRef = useRef(request);
  useEffect(() => {
    requestRef.current = request;
  });
  const { id, role } = account;
  useEffect(() => {
    if (!waiting) return;
    const path = first_stock_path({ id, role });
    const reply = requestRef.current(path);
    const read: StartedStockRead = { accountId: id, path, reply };
    // A failure is answered where the panel takes the read over; one no panel takes has nobody to tell.
    reply.then(
      (value) => {
        read.answer = { value };
      },
      () => undefined,
    );
    setStarted(read);
  }, [id, role, waiting]);
  return started?.accountId === id ? started : null;
}
