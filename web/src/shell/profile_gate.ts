import { useCallback, useEffect, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";

/** The member's business profile as the gate reads it (GET /business-profile). */
export interface BusinessProfileSnapshot {
  profileId?: string;
  ready?: boolean;
  version?: unknown;
  [key: string]: unknown;
}

export interface ProfileGateState {
  accountId: string;
  loading: boolean;
  snapshot?: BusinessProfileSnapshot;
  error?: string;
}

const TEXT_READ_FAILED = "经营资料读取失败。";

/** Keeps a member on the business profile until it is ready. Other roles get no gate. */
export function use_profile_gate(request: RequestFunction, accountId: string, role: string | undefined) {
  const [gate, setGate] = useState<ProfileGateState | null>(null);
  const current = useRef(accountId);
  current.current = accountId;

  const load = useCallback(async (): Promise<BusinessProfileSnapshot> => {
    const account = current.current;
    const snapshot = (await request("/business-profile")) as BusinessProfileSnapshot;
    if (account === current.current) setGate({ accountId: account, loading: false, snapshot });
    return snapshot;
  }, [request]);

  // Loading, then the profile or the error; a reply for another account is dropped.
  const read = useCallback(
    (account: string) => {
      setGate({ accountId: account, loading: true });
      load().catch((failure: unknown) => {
        if (account !== current.current) return;
        setGate({ accountId: account, loading: false, error: failure instanceof Error ? failure.message : TEXT_READ_FAILED });
      });
    },
    [load],
  );

  useEffect(() => {
    if (accountId === "" || role !== "member") setGate(null);
    else read(accountId);
  }, [accountId, role, read]);

  const storeLoaded = useCallback((snapshot: BusinessProfileSnapshot) => {
    setGate({ accountId: current.current, loading: false, snapshot });
  }, []);

  const retry = useCallback(() => read(current.current), [read]);

  // `load` is also the reload the editor gets: failures reach the caller.
  return { gate, reload: load, retry, storeLoaded };
}

/** First use: the profile is not ready or the account has no nickname yet. */
export function is_first_use(gate: ProfileGateState | null, name: string | undefined): boolean {
  return !gate?.snapshot || gate.snapshot.ready !== true || (name ?? "").trim() === "";
}
