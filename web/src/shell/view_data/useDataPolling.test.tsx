import { act, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { useAccount, useShellState, useTasks } from "../store";
import type { ShellSession } from "../session/session_types";
import { create_test_shell, ShellTestProvider } from "../testing/ShellTestProvider";
import { POLL_INTERVAL_MS, useDataPolling } from "./useDataPolling";

const member = {
  account: { id: "m-1", username: "13800138000", name: "演示门店", role: "member", tier: "pro", expires: null },
  modules: [{ id: "script", title: "脚本" }],
  profiles: [{ id: "p-1", name: "门店一" }],
};
const task = (id: string, status: string) => ({ id, status, title: "成果 " + id, sections: [{ heading: "开场" }] });

// The service's replies; each read answers a fresh copy, as a real reply is a new object every time.
function polled_service() {
  const replies: Record<string, unknown> = {
    "/me": member,
    "/tasks": [task("t-1", "done"), task("t-2", "running")],
    "/ai-consent": {},
  };
  const sent: string[] = [];
  const request = async (path: string) => {
    sent.push(path);
    return structuredClone(replies[path]);
  };
  return { replies, sent, request };
}

let renders = 0;
function Home() {
  renders += 1;
  const { account } = useAccount();
  const tasks = useTasks() ?? [];
  return (
    <p>
      {account.name}：{tasks.map((entry) => `${entry.id} ${String(entry.status)}`).join("，")}
    </p>
  );
}

// The view's data as the signed-in shell reads it: the view loader on each change of view, and the polls.
function Polled({ shell }: { shell: ShellSession }) {
  const view = useShellState((state) => state.view);
  useEffect(() => {
    void shell.operations.load_view_data(view);
  }, [shell, view]);
  useDataPolling(shell);
  return <Home />;
}

async function poll_cycles(count: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * count);
  });
}

describe("polling the account and the task list", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    renders = 0;
  });
  afterEach(() => vi.useRealTimers());

  // The polled view on a signed-in member's home, answered by a service whose replies a test changes.
  function mount_polled() {
    const service = polled_service();
    const shell = create_test_shell({
      account: structuredClone(member),
      request: service.request,
      state: { view: "home" },
    });
    render(
      <ShellTestProvider shell={shell}>
        <Polled shell={shell} />
      </ShellTestProvider>,
    );
    return { service, shell };
  }

  it("an unchanged reply changes no state and renders nothing; a changed one renders once", async () => {
    const { service, shell } = mount_polled();
    await poll_cycles(0);
    expect(screen.getByText("演示门店：t-1 done，t-2 running")).toBeInTheDocument();

    let changes = 0;
    const unsubscribe = shell.state.subscribe(() => (changes += 1));
    const rendered = renders;
    const sent = service.sent.length;
    await poll_cycles(3);
    expect(service.sent.slice(sent).filter((path) => path === "/me")).toHaveLength(3);
    expect(service.sent.slice(sent).filter((path) => path === "/tasks")).toHaveLength(3);
    expect(changes).toBe(0);
    expect(renders).toBe(rendered);

    service.replies["/tasks"] = [task("t-1", "done"), task("t-2", "done")];
    await poll_cycles(1);
    expect(screen.getByText("演示门店：t-1 done，t-2 done")).toBeInTheDocument();
    expect(renders).toBe(rendered + 1);

    service.replies["/me"] = { ...member, account: { ...member.account, name: "新门店" } };
    await poll_cycles(1);
    expect(screen.getByText("新门店：t-1 done，t-2 done")).toBeInTheDocument();
    expect(renders).toBe(rendered + 2);
    unsubscribe();
  });

  it("a changed task keeps the entries that did not change", async () => {
    const { service, shell } = mount_polled();
    await poll_cycles(0);
    const [first, second] = shell.state.get().records.tasks ?? [];
    service.replies["/tasks"] = [task("t-1", "done"), task("t-2", "done")];
    await poll_cycles(1);
    const [kept, changed] = shell.state.get().records.tasks ?? [];
    expect(kept).toBe(first);
    expect(changed).not.toBe(second);
    expect(changed.status).toBe("done");
  });

  it("reads a view's data once as it opens, then once per cycle; a re-read restart reads it at once", async () => {
    const { service, shell } = mount_polled();
    const reads = (path: string) => service.sent.filter((sent) => sent === path).length;
    await poll_cycles(0);
    expect(reads("/tasks")).toBe(1);
    expect(reads("/me")).toBe(1);

    await act(async () => shell.state.set({ view: "learn" }));
    await poll_cycles(0);
    expect(reads("/learning")).toBe(1);
    expect(reads("/me")).toBe(2);
    await poll_cycles(1);
    expect(reads("/learning")).toBe(2);

    await act(async () => shell.state.set({ view: "history" }));
    await poll_cycles(0);
    expect(reads("/tasks")).toBe(2);
    await act(async () => shell.state.set((state) => ({ refresh: state.refresh + 1 })));
    await poll_cycles(0);
    expect(reads("/tasks")).toBe(3);
    expect(reads("/learning")).toBe(2);
  });
});
