import type { AccountSnapshot } from "../shell";
import { create_test_shell } from "../shell/testing";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";

const member = (id: string): AccountSnapshot => ({
  account: { id, username: "1380000" + id, name: "门店" + id, role: "member" },
  modules: [],
  profiles: [{ id: "pr1" }],
});

describe("the tool drafts across an account change", () => {
  it("forgets the former account's unsaved draft, so the next account signs out and updates", async () => {
    const saved: unknown[] = [];
    const shell = create_test_shell({
      account: member("a1"),
      request: async (path, body) => {
        if (path.startsWith("/tool-draft?")) return { input: {}, sourceId: null, version: 0 };
        if (path === "/tool-draft") {
          saved.push(body);
          return { version: 1 };
        }
        if (path === "/me") return member("a2");
        throw new Error("no fake reply for " + path);
      },
    });
    const book = shell.operations.tool_drafts;
    book.select({ accountId: "a1", profileId: "pr1", toolId: "P08", fields: [], seed: null });
    await vi.waitFor(() => expect(book.snapshot().ready).toBe(true), { timeout: HANG_LIMIT_MS });
    book.set_input({ topic: "旧账号未保存的填写" });

    // The session ends with the edit unsaved; another account signs in on the same page.
    shell.forgetAccount(false);
    await shell.reloadAccount();
    await vi.waitFor(() => expect(book.has_unsaved()).toBe(false), { timeout: HANG_LIMIT_MS });

    expect(saved).toEqual([]);
    await expect(shell.runStep("before-sign-out")).resolves.toBeUndefined();
    await expect(shell.runStep("before-update")).resolves.toBeUndefined();
    await expect(shell.runStep("before-home")).resolves.toBeUndefined();
  });
});
