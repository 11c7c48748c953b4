import { HOST_API_OBJECT, HOST_PAGE_OBJECT } from "../host_objects";
import type { LifecycleState } from "../lifecycle";
import { json_native_response, type NativeResponse } from "../native_response";

export type CommandCall = { command: string; args: Record<string, unknown> };
export type CommandHandler = (args: Record<string, unknown>) => unknown;

// Stands in for the native host in unit tests: the page object, and an invoke function that
// answers each command with its handler, rejecting with the failure text a handler throws.
export function install_fake_native_host(handlers: Record<string, CommandHandler> = {}) {
  const calls: CommandCall[] = [];
  const invoke = async (command: string, args: Record<string, unknown>) => {
    calls.push({ command, args });
    const handler = handlers[command];
    if (!handler) throw `command ${command} not found`;
    return handler(args);
  };
  const page = window as unknown as Record<string, unknown>;
  page[HOST_PAGE_OBJECT] = {};
  page[HOST_API_OBJECT] = { core: { invoke } };
  return {
    calls,
    handlers,
    remove() {
      delete page[HOST_PAGE_OBJECT];
      delete page[HOST_API_OBJECT];
    },
  };
}

export function native_json(status: number, body: unknown): NativeResponse {
  return json_native_response(status, body);
}

// A machine with nothing pending.
export const READY_LIFECYCLE: LifecycleState = {
  canVerifyOriginal: false,
  cleanupPending: false,
  deletionPending: false,
  mode: "ready",
  platform: "windows",
  recoveryPending: false,
  restartRequired: false,
  verificationPending: false,
};

export function ready_lifecycle_state(overrides: Record<string, unknown> = {}) {
  return native_json(200, { ...READY_LIFECYCLE, ...overrides });
}
