import { useEffect } from "react";
import type { RequestFunction } from "../native/request_client";
import type { ExternalStore } from "./store/external_store";
import type { ProfileGateActions } from "./store/shell_core";
import {
  account_id_of,
  type BusinessProfileSnapshot,
  type ProfileGateState,
  type ShellState,
} from "./store/shell_state";

const TEXT_READ_FAILED = "经营资料读取失败。";

function read_profile(reply: unknown): BusinessProfileSnapshot {
  const fields =
    typeof reply === "object" && reply !== null && !Array.isArray(reply) ? (reply as BusinessProfileSnapshot) : {};
  return {
    ...fields,
    profileId: typeof fields.profileId === "string" ? fields.profileId : undefined,
    ready: typeof fields.ready === "boolean" ? fields.ready : undefined,
  };
}

export interface ProfileGate extends ProfileGateActions {
  /** Reads the gate of `account` anew. */
  read: (account: string) => void;
  /** No gate: nobody signed in, or another role than `member`. */
  clear: () => void;
}

/** Keeps a member on the business profile until it is ready; a reply for an account that is no
 *  longer signed in is dropped. */
export function make_profile_gate(state: ExternalStore<ShellState>, request: RequestFunction): ProfileGate {
  const current = () => account_id_of(state.get());

  const reload = async (): Promise<BusinessProfileSnapshot> => {
    const account = current();
    const snapshot = read_profile(await request("/business-profile"));
    if (account === current()) state.set({ profileGate: { accountId: account, loading: false, snapshot } });
    return snapshot;
  };

  // Loading, then the profile or the error.
  const read = (account: string) => {
    state.set({ profileGate: { accountId: account, loading: true } });
    reload().catch((failure: unknown) => {
      if (account !== current()) return;
      const error = failure instanceof Error ? failure.message : TEXT_READ_FAILED;
      state.set({ profileGate: { accountId: account, loading: false, error } });
    });
  };

  return {
    reload,
    read,
    retry: () => read(current()),
    clear: () => state.set({ profileGate: null }),
    storeLoaded: (snapshot) => state.set({ profileGate: { accountId: current(), loading: false, snapshot } }),
  };
}

/** Reads the gate anew on each change of the account; other roles than `member` get none. */
export function useProfileGateLoader(gate: ProfileGate, accountId: string, role: string | undefined) {
  useEffect(() => {
    if (accountId === "" || role !== "member") gate.clear();
    else gate.read(accountId);
  }, [gate, accountId, role]);
}

/** First use: the profile is not ready or the account has no nickname yet. */
export function is_first_use(gate: ProfileGateState | null, name: string | undefined): boolean {
  return !gate?.snapshot || gate.snapshot.ready !== true || (name ?? "").trim() === "";
}
