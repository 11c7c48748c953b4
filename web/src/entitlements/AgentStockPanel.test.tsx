import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { Mock } from "vitest";
import type { RequestFunction } from "../native/request_client";
import { RequestError } from "../native/request_error";
import { AgentStockPanel } from "./AgentStockPanel";
import type { StartedStockRead } from "./useStartedStockRead";

const AGENTS = [
  { id: "a1", name: "赵代理", role: "agent", status: "active" },
  { id: "a2", name: "钱代理", role: "agent", status: "active" },
];
const SUMMARY = { total: 3, unredeemed: 2, redeemed: 1, historical: 0 };
const TRIAL = { quota: 10, used: 4, remaining: 6, version: 7 };
const BATCH = {
  reference: "ALLOC-1",
  agent_name: "赵代理",
  kind: "trial",
  amount_cents: null,
  quantity: 2,
  redeemed: 1,
  created: 0,
};
const DETAIL = {
  batch: { reference: "ALLOC-1", agent_name: "赵代理", amount_cents: null, payment_reference: null },
  codes: [
    { id: "c1", hint: "AB12", tier: "trial", duration: 30, unit: "days", points: 30, status: "unredeemed" },
    {
      id: "c2",
      hint: "CD34",
      tier: "trial",
      duration: 30,
      unit: "days",
      points: 30,
      status: "redeemed",
      redeemed_at: 0,
    },
  ],
};
const FULL_CODE = "SELVANE-TRIAL-0001-AB12";

type Request = Mock<(path: string, body?: unknown) => Promise<unknown>>;

/** The panel over a fake stock service; `quota` answers the quota saves; `startedRead` is a first
 *  read the page began before the panel mounted. */
function mount(role: string, quota: (body: unknown) => unknown = () => ({}), startedRead?: StartedStockRead) {
  let trial = TRIAL;
  const request: Request = vi.fn(async (path: string, body?: unknown) => {
    if (path.startsWith("/agent-stock?")) return { summary: SUMMARY, trial, batches: [BATCH], hasMore: false };
    if (path === "/agent-stock/batch?reference=ALLOC-1") return DETAIL;
    if (path === "/agent-stock/reveal") return { code: FULL_CODE };
    if (path === "/agent-stock/quota") {
      const reply = quota(body);
      trial = { ...trial, quota: (body as { quota: number }).quota, version: trial.version + 1 };
      return reply;
    }
    throw new Error("unexpected path " + path);
  });
  const account = role === "agent" ? { id: "a1", role } : { id: "op1", role };
  render(
    <AgentStockPanel
      account={account}
      accounts={AGENTS}
      request={request as unknown as RequestFunction}
      onChanged={async () => {}}
      startedRead={startedRead}
    />,
  );
  return request;
}

const settle = () => act(async () => {});
const calls = (request: Request, path: string) => request.mock.calls.filter(([called]) => called === path);
const stock_reads = (request: Request) => request.mock.calls.filter(([path]) => path.startsWith("/agent-stock?"));
const quota_field = () => screen.getByRole("spinbutton", { name: "累计体验码配额" }) as HTMLInputElement;

async function view_agent_a1() {
  fireEvent.click(screen.getByRole("button", { name: /^查看哪位代理的库存 / }));
  fireEvent.click(screen.getByRole("button", { name: "赵代理" }));
  await screen.findByText("体验码累计配额 10 张 · 已分配 4 张 · 还可分配 6 张");
}

function save_quota(value: string) {
  fireEvent.change(quota_field(), { target: { value } });
  fireEvent.click(screen.getByRole("button", { name: "保存配额" }));
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe("the trial-code quota", () => {
  it("is saved for the viewed agent with the version it was read at, then read again", async () => {
    const request = mount("operations");
    await view_agent_a1();
    expect(quota_field().value).toBe("10");
    expect(stock_reads(request).at(-1)?.[0]).toBe("/agent-stock?agentId=a1&page=1");
    const readsBefore = stock_reads(request).length;

    save_quota("12");
    expect(await screen.findByRole("status")).toHaveTextContent("体验码累计配额已更新。");
    const [[, body]] = calls(request, "/agent-stock/quota");
    expect(body).toEqual({ agentId: "a1", quota: 12, expectedVersion: 7, reference: expect.any(String) });
    // The read again starts from an effect, after the status is drawn.
    await waitFor(() => expect(stock_reads(request).length).toBe(readsBefore + 1));
    expect(await screen.findByText("体验码累计配额 12 张 · 已分配 4 张 · 还可分配 6 张")).toBeInTheDocument();
    expect(quota_field().value).toBe("12");
  });

  it.each([
    ["below the codes already allocated", "3"],
    ["above 100000", "100001"],
    ["not a whole number", "5.5"],
    ["empty", ""],
  ])("is not sent when %s", async (_name, value) => {
    const request = mount("technical");
    await view_agent_a1();
    save_quota(value);
    await settle();
    expect(quota_field().validity.valid).toBe(false);
    expect(calls(request, "/agent-stock/quota")).toHaveLength(0);
  });

  it("shows a refusal, resends an unchanged quota under the same reference and a changed one under a new one", async () => {
    const request = mount("operations", () => {
      throw new RequestError("配额已被其他人修改，请刷新库存。", {
        status: 409,
        retryable: false,
        outcomeUnknown: false,
      });
    });
    await view_agent_a1();
    save_quota("12");
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("配额已被其他人修改，请刷新库存。");
    expect(screen.queryByRole("status")).toBeNull();
    save_quota("12");
    await settle();
    save_quota("13");
    await settle();
    const references = calls(request, "/agent-stock/quota").map(
      ([, body]) => (body as { reference: string }).reference,
    );
    expect(references).toHaveLength(3);
    expect(references[1]).toBe(references[0]);
    expect(references[2]).not.toBe(references[0]);
    fireEvent.click(within(screen.getByRole("alert")).getByRole("button", { name: "关闭提示" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("is neither shown for editing nor saved by an agent", async () => {
    mount("agent");
    await screen.findByText("体验码累计配额 10 张 · 已分配 4 张 · 还可分配 6 张");
    expect(screen.queryByRole("spinbutton", { name: "累计体验码配额" })).toBeNull();
    expect(screen.queryByRole("button", { name: /^查看哪位代理的库存/ })).toBeNull();
    expect(screen.queryByText("登记采购 / 分配体验码")).toBeNull();
  });
});

describe("revealing a code", () => {
  /** An agent opens the batch; nothing of the full code is shown yet. */
  async function open_batch() {
    fireEvent.click(await screen.findByRole("button", { name: "查看 / 领取" }));
    const detail = await screen.findByRole("region", { name: "批次 ALLOC-1" });
    expect(within(detail).getAllByRole("button", { name: "显示完整激活码" })).toHaveLength(1);
    expect(screen.queryByText(FULL_CODE)).toBeNull();
    return detail;
  }

  async function reveal_code(request: Request, detail: HTMLElement) {
    fireEvent.click(within(detail).getByRole("button", { name: "显示完整激活码" }));
    await settle();
    expect(calls(request, "/agent-stock/reveal").map(([, body]) => body)).toEqual([{ codeId: "c1" }]);
    return detail;
  }

  const reveal = async (request: Request) => reveal_code(request, await open_batch());

  const writeText = vi.fn(async (_text: string) => {});
  beforeEach(() => {
    writeText.mockReset();
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  });

  it("shows the full code only in the open batch, with the warning, after it was asked for", async () => {
    const request = mount("agent");
    const detail = await reveal(request);
    expect(within(detail).getByText(FULL_CODE)).toBeInTheDocument();
    expect(within(detail).getByText("请仅提供给对应客户，完整码将在60秒后隐藏。")).toBeInTheDocument();
    // A redeemed code offers no reveal and names no customer the viewer does not manage.
    expect(within(detail).getByText(/^已兑换 · .+（非本人管理客户）$/)).toBeInTheDocument();

    fireEvent.click(within(detail).getByRole("button", { name: "复制激活码" }));
    expect(await screen.findByRole("status")).toHaveTextContent("激活码已复制，请提供给对应客户。");
    expect(writeText).toHaveBeenCalledWith(FULL_CODE);
  });

  it("asks for a manual copy when the clipboard refuses", async () => {
    const request = mount("agent");
    const detail = await reveal(request);
    writeText.mockRejectedValueOnce(new Error("denied"));
    fireEvent.click(within(detail).getByRole("button", { name: "复制激活码" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("复制失败，请手动选中激活码复制。");
    expect(within(detail).getByText(FULL_CODE)).toBeInTheDocument();
  });

  it("hides the code 60 seconds after it was shown", async () => {
    const request = mount("agent");
    const detail = await open_batch();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await reveal_code(request, detail);
    act(() => vi.advanceTimersByTime(59_999));
    expect(screen.getByText(FULL_CODE)).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText(FULL_CODE)).toBeNull();
    expect(screen.queryByText("请仅提供给对应客户，完整码将在60秒后隐藏。")).toBeNull();
    expect(screen.getByRole("region", { name: "批次 ALLOC-1" })).toBeInTheDocument();
  });

  it.each([
    ["hiding it at once", () => fireEvent.click(screen.getByRole("button", { name: "立即隐藏" }))],
    ["closing the batch", () => fireEvent.click(screen.getByRole("button", { name: "关闭批次" }))],
    ["looking up a batch", () => fireEvent.click(screen.getByRole("button", { name: "查看 / 领取" }))],
    ["reading the stock again", () => fireEvent.click(screen.getByRole("button", { name: "刷新库存" }))],
  ])("hides the code on %s", async (_name, hide) => {
    const request = mount("agent");
    await reveal(request);
    expect(screen.getByText(FULL_CODE)).toBeInTheDocument();
    hide();
    await settle();
    expect(screen.queryByText(FULL_CODE)).toBeNull();
  });
});

describe("a first read the page began before the panel mounted", () => {
  const started = (path: string): StartedStockRead => ({
    accountId: "op1",
    path,
    reply: Promise.resolve({ summary: { ...SUMMARY, total: 9 }, batches: [], hasMore: false }),
  });

  it.each([
    ["of the page the panel opens on is shown, not asked again", "/agent-stock?page=1", "共 9 张", 0],
    ["of another page is left, and the panel asks for its own", "/agent-stock?agentId=a2&page=1", "共 3 张", 1],
  ])("%s", async (_, path, shown, asked) => {
    const request = mount("operations", undefined, started(path));
    expect(await screen.findByText(new RegExp("^" + shown + " "))).toBeInTheDocument();
    expect(stock_reads(request).length).toBe(asked);
  });

  it("that has already come is in the panel's first render", () => {
    const request = mount("operations", undefined, {
      ...started("/agent-stock?page=1"),
      answer: { value: { summary: { ...SUMMARY, total: 9 }, trial: TRIAL, batches: [], hasMore: false } },
    });
    expect(screen.getByText(/^共 9 张 /)).toBeInTheDocument();
    expect(quota_field().value).toBe("10");
    expect(screen.queryByText("正在读取库存…")).toBeNull();
    expect(stock_reads(request)).toEqual([]);
  });

  it("is taken once: reading again asks the service", async () => {
    const request = mount("operations", undefined, started("/agent-stock?page=1"));
    await screen.findByText(/^共 9 张 /);
    fireEvent.click(screen.getByRole("button", { name: "刷新库存" }));
    expect(await screen.findByText(/^共 3 张 /)).toBeInTheDocument();
    expect(stock_reads(request).map(([path]) => path)).toEqual(["/agent-stock?page=1"]);
  });
});
