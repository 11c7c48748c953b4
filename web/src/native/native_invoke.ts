import { host_invoke_function, host_page_object_present } from "./host_objects";

export type NativeInvoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

const TEXT_BRIDGE_MISSING = "安装版连接组件不可用，请重新打开软件。";

export function is_native_host(): boolean {
  return host_page_object_present();
}

// A command answers its JSON value or fails with its user-facing text. The host's bridge carries
// that text as the message of an Error, so the failure is unwrapped back into the text.
export function native_invoke(): NativeInvoke {
  const invoke = host_invoke_function();
  if (typeof invoke !== "function") throw new Error(TEXT_BRIDGE_MISSING);
  return (command, args = {}) =>
    Promise.resolve()
      .then(() => invoke(command, args))
      .catch((failure: unknown) => {
        throw failure instanceof Error ? failure.message : failure;
      });
}

// A command's failure arrives as a text; anything else is described by its message.
export function failure_text(failure: unknown, fallback: string): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error && failure.message) return failure.message;
  return fallback;
}
