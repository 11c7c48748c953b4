import { useCallback, useState } from "react";
import { is_outcome_unknown } from "../native/request_error";

export interface HeldWrite {
  path: string;
  body: unknown;
}

export interface HeldWriteState {
  /** The write whose outcome is unknown: the place takes no new write until it is re-checked. */
  held: HeldWrite | null;
  /** Sends a write; an unknown outcome keeps it, any answer forgets it. Failures reach the caller. */
  send: (request: (path: string, body: unknown) => Promise<unknown>, path: string, body: unknown) => Promise<unknown>;
}

/** One place of the desk that writes: a write whose reply was lost is only ever re-sent as it was. */
export function useHeldWrite(): HeldWriteState {
  const [held, setHeld] = useState<HeldWrite | null>(null);
  const send = useCallback(
    async (request: (path: string, body: unknown) => Promise<unknown>, path: string, body: unknown) => {
      try {
        const reply = await request(path, body);
        setHeld(null);
        return reply;
      } catch (failure) {
        setHeld(is_outcome_unknown(failure) ? { path, body } : null);
        throw failure;
      }
    },
    [],
  );
  return { held, send };
}
