// Exposes the interface's service modules to browser tests, built from the same sources as the
// page, so they run in a real browser against the fake service.
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { login_device, start_bridge } from "../../../src/native/bridge";
import { RequestClient } from "../../../src/native/request_client";
import { SafeMarkdown } from "../../../src/ui/SafeMarkdown";

const root = createRoot(document.getElementById("root")!);

// Errors cross into the test as plain objects with their own fields.
async function settle(work: () => Promise<unknown>) {
  try {
    return { value: await work() };
  } catch (error) {
    return { error: { message: (error as Error).message, ...(error as object) } };
  }
}

Object.assign(window, {
  corvala_harness: {
    request: (path: string, body?: unknown, timeoutMs?: number) =>
      settle(() => RequestClient(timeoutMs ? { timeoutMs } : {})(path, body)),
    start_bridge: () => settle(start_bridge),
    login_device: () => settle(async () => login_device()),
    render_markdown: (text: string) => root.render(createElement(SafeMarkdown, { text, className: "markdown" })),
  },
});
document.body.dataset.harness = "ready";
