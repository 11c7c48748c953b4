// Mounts one capability input form inside the frame classes of the guided workflow's tool page,
// with the interface's stylesheet, so browser tests can check its look and behaviour.
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { find_capability } from "../../../src/workflow/catalogue/capabilities";
import type { OfferedAccount } from "../../../src/workflow/fields/values";
import { CapabilityInputForm } from "../../../src/workflow/form/CapabilityInputForm";
import type { CapabilityInput } from "../../../src/workflow/form/value_rules";

interface MountOptions {
  costBilling?: boolean;
  matrixAccounts?: OfferedAccount[];
}

const submitted: CapabilityInput[] = [];

async function mount_capability_form(tool_id: string, options: MountOptions = {}) {
  await import("../../../src/styles/index.css");
  const host = document.createElement("div");
  host.className = "corvala-shell";
  // The page's body never scrolls; the frame's workspace does.
  host.style.cssText = "position: fixed; inset: 0; overflow: auto; padding: 16px;";
  document.body.append(host);
  createRoot(host).render(
    createElement(
      "section",
      { className: "r1-corvala r1-page-tool" },
      createElement(
        "section",
        { className: "panel r1-tool-panel", "aria-label": "能力表单" },
        createElement("h2", null, find_capability(tool_id)?.name ?? tool_id),
        createElement(CapabilityInputForm, {
          toolId: tool_id,
          costBilling: options.costBilling,
          matrixAccounts: options.matrixAccounts,
          onSubmit: async (input: CapabilityInput) => {
            submitted.push(input);
          },
        }),
      ),
    ),
  );
}

Object.assign(window, {
  corvala_workflow_harness: { mount_capability_form, submitted: () => [...submitted] },
});
