import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PRINTABLE_TEXT_BYTES } from "../native/result_commands";
import { install_fake_native_host } from "../native/testing/fake_native_host";
import { invalidate_print_job } from "../shell";
import { ResultPrintButtons } from "./ResultPrintButtons";

const REFUSED = "打印窗口未能打开，请检查网络或先导出Word。";
const AT_LIMIT = "中".repeat(PRINTABLE_TEXT_BYTES / 4) + "a".repeat(PRINTABLE_TEXT_BYTES / 4);

let host: ReturnType<typeof install_fake_native_host> | undefined;
let fail: ReturnType<typeof vi.fn<(message: string) => void>>;
// Every print snapshot put into the page while a test runs.
let snapshots: number;
const watcher = new MutationObserver((changes) => {
  for (const change of changes) {
    for (const node of change.addedNodes) if ((node as Element).id === "result-print-snapshot") snapshots += 1;
  }
});

beforeEach(() => {
  fail = vi.fn();
  snapshots = 0;
  watcher.observe(document.body, { childList: true });
});

afterEach(() => {
  watcher.disconnect();
  host?.remove();
  host = undefined;
  invalidate_print_job();
});

function show(exportedText: string) {
  render(<ResultPrintButtons taskId="task-1" title="口播" text="打印正文" exportedText={exportedText} fail={fail} />);
}

describe("a result over the core's print limit", () => {
  it.each(["保存PDF", "打印"])(
    "is refused by %s at once, with no snapshot drawn, and the buttons freed",
    async (name) => {
      const user = userEvent.setup();
      host = install_fake_native_host({ native_print_result: () => "saved" });
      show(AT_LIMIT + "a");
      await user.click(screen.getByRole("button", { name }));
      await waitFor(() => expect(fail).toHaveBeenCalledWith(REFUSED));
      expect(host.calls).toHaveLength(0);
      expect(snapshots).toBe(0);
      for (const button of screen.getAllByRole("button")) expect(button).toBeEnabled();
      expect(screen.queryByRole("status")).toBeNull();
    },
  );

  it("at the limit is drawn and sent to the core as before", async () => {
    const user = userEvent.setup();
    host = install_fake_native_host({ native_print_result: () => "saved" });
    show(AT_LIMIT);
    await user.click(screen.getByRole("button", { name: "保存PDF" }));
    expect(await screen.findByText("PDF已保存。")).toBeInTheDocument();
    expect(host.calls).toHaveLength(1);
    expect(snapshots).toBe(1);
    expect(fail).not.toHaveBeenCalled();
  });

  it("is still printed by a plain browser, which asks no core", async () => {
    const user = userEvent.setup();
    const print = vi.spyOn(window, "print").mockImplementation(() => window.dispatchEvent(new Event("afterprint")));
    show(AT_LIMIT + "a");
    await user.click(screen.getByRole("button", { name: "打印" }));
    expect(await screen.findByText("请在打印窗口选择打印机。")).toBeInTheDocument();
    expect(print).toHaveBeenCalledTimes(1);
    expect(snapshots).toBe(1);
    print.mockRestore();
  });
});
