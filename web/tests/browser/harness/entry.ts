// Exposes the interface's service modules to browser tests, built from the same sources as the
// page, so they run in a real browser against the fake service.
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { login_device, start_bridge } from "../../../src/native/bridge";
import { RequestClient } from "../../../src/native/request_client";
import { ConsentStore } from "../../../src/privacy/consent_store";
import { make_service_requests } from "../../../src/shell/service_requests";
import { make_shell_requests } from "../../../src/shell/shell_requests";
import { SafeMarkdown } from "../../../src/ui/markdown/SafeMarkdown";
import "./workflow_form";

const root = createRoot(document.getElementById("root")!);

// Errors cross into the test as plain objects with their own fields.
async function settle(work: () => Promise<unknown>) {
  try {
    return { value: await work() };
  } catch (error) {
    return { error: { message: (error as Error).message, ...(error as object) } };
  }
}

// The shell's request functions, layered by the same factory the signed-in shell uses, over the
// same service client; the shell's reactions are recorded for the test to read.
let shell_account = "";
const shell_reactions: string[] = [];
const consent_store = ConsentStore(
  () => shell_account,
  () => undefined,
);
const shell = make_shell_requests(make_service_requests(), {
  allowed: () => true,
  store: consent_store,
  onConsentNeeded: (long) => shell_reactions.push(long ? "consent-needed-long" : "consent-needed"),
  onGuidedConsentNeeded: () => shell_reactions.push("guided-consent-needed"),
  onAccountGone: () => shell_reactions.push("account-gone"),
  signingOut: () => null, // the harness never signs out
});

Object.assign(window, {
  corvala_harness: {
    request: (path: string, body?: unknown, timeoutMs?: number) =>
      settle(() => RequestClient(timeoutMs ? { timeoutMs } : {})(path, body)),
    start_bridge: () => settle(start_bridge),
    login_device: () => settle(async () => login_device()),
    render_markdown: (text: string) => root.render(createElement(SafeMarkdown, { text, className: "markdown" })),
    shell: {
      use_account: (id: string) => {
        shell_account = id;
      },
      request: (path: string, body?: unknown) => settle(() => shell.shell_request(path, body)),
      reactions: () => [...shell_reactions],
    },
  },
});
document.body.dataset.harness = "ready";
