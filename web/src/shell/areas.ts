import type { ComponentType } from "react";
import type { RequestFunction } from "../native/request_client";
import type { RuntimeStatus } from "./account_records";
import type { RootResetHooks } from "./root/root_links";
import type { ShellOperationFactory } from "./store/shell_core";
import type { BusinessProfileSnapshot } from "./store/shell_state";

// The registration points where the areas join the shell. The shell names no area: the
// application's composition root (`web/src/app`) registers the areas' parts before the page starts.

/** What the shell gives the page shown while nobody is signed in. */
export interface SignInPageProps {
  path: string;
  navigate: (path: string, replace?: boolean) => void;
  request: RequestFunction;
  onLogin: () => Promise<unknown>;
  /** The device identifier to send. */
  device: () => string;
  runtimeStatus: RuntimeStatus | null;
  iosCompanion: boolean;
  resetSession?: Pick<RootResetHooks, "started" | "confirm" | "finish">;
}

export interface RegisteredViews {
  /** The component that fills each workspace place (see `view_mounting.ts` for the places),
   *  loaded behind the first screen: it shows a loading state (`ViewLoading`) until its code is
   *  here, throws a failed load to its error boundary and loads again when mounted anew. A place
   *  without one stays an empty frame. */
  places: Readonly<Record<string, ComponentType>>;
  /** The member's business profile editor, started afresh for each stored version; loaded as the
   *  places are (`ProfileLoading` meanwhile). */
  ProfileEditor: ComponentType<{ snapshot: BusinessProfileSnapshot; onSignOut: () => void }>;
  SignInPage: ComponentType<SignInPageProps>;
  /** Shown over a member's workspace: the questions an area asks there. */
  MemberQuestion: ComponentType;
  /** Shown at the top of every workspace, above the page error. */
  WorkspaceNotice: ComponentType;
}

const TEXT_NO_VIEWS = "the areas' views have not been registered with the shell";

let operations: readonly ShellOperationFactory[] = [];
let views: RegisteredViews | undefined;

/** The shell operations areas build, one factory each; every shell runs each once when it starts. */
export function register_shell_operations(factories: readonly ShellOperationFactory[]): void {
  operations = factories;
}

export function shell_operation_factories(): readonly ShellOperationFactory[] {
  return operations;
}

export function register_area_views(registered: RegisteredViews): void {
  views = registered;
}

export function registered_views(): RegisteredViews {
  if (views === undefined) throw new Error(TEXT_NO_VIEWS);
  return views;
}
