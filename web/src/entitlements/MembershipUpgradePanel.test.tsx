import { act, fireEvent, render, screen } from "@testing-library/react";
import type { Mock } from "vitest";
import type { RequestFunction } from "../native/request_client";
import { RequestError } from "../native/request_error";
import { MembershipUpgradePanel } from "./MembershipUpgradePanel";
import { UPGRADE_PENDING_KEY, type UpgradeRecord } from "./membership_upgrade";

// 2030-01-01 12:00:00 in Beijing: a membership still in force, so "keep" is offered.
const EXPIRES = Date.UTC(2030, 0, 1, 4);
const ACCOUNTS = [
  { id: "m1", name: "王小店", username: "wang", role: "member", status: "active", tier: "trial", expires: EXPIRES },
  { id: "m2", name: "李老板", username: "li", role: "member", status: "stopped", tier: "trial", expires: EXPIRES },
];
const OPERATOR = "op1";
const PENDING = UPGRADE_PENDING_KEY + OPERATOR;
const SENT = {
  accountId: "m1",
  tier: "coaching",
  expires: EXPIRES,
  giftPoints: 200,
  reference: "PAY-001",
  reason: "线下已收款，升级私教",
  expectedTier: "trial",
  expectedExpires: EXPIRES,
  confirmed: true,
};
const RECORD: UpgradeRecord = {
  id: "u1",
  account_id: "m1",
  reference: "PAY-001",
  before_tier: "trial",
  before_expires: EXPIRES,
  after_tier: "coaching",
  after_expires: EXPIRES,
  gift_points: 200,
  reason: "线下已收款，升级私教",
  created: EXPIRES,
  operator_name: "",
};

type Request = Mock<(path: string, body?: unknown) => Promise<unknown>>;

const LOST = () => new RequestError("暂未收到办理结果", { retryable: false, outcomeUnknown: true });

/** The panel over a fake service: `post` answers the upgrade, `recheck` the look-up by reference. */
function mount(post: (body: unknown) => unknown, recheck: () => unknown = () => ({ items: [], hasMore: false })) {
  const request: Request = vi.fn(async (path: string, body?: unknown) => {
    if (path === "/membership-upgrade") return post(body);
    if (path === "/membership-upgrades?accountId=m1&reference=PAY-001") return recheck();
    if (path === "/membership-upgrades?accountId=m1") return { items: [], hasMore: false };
    throw new Error("unexpected path " + path);
  });
  const reload = vi.fn(async () => undefined);
  const view = render(
    <MembershipUpgradePanel
      operatorId={OPERATOR}
      accounts={ACCOUNTS}
      request={request as unknown as RequestFunction}
      reload={reload}
    />,
  );
  return { request, reload, view };
}

const posts = (request: Request) => request.mock.calls.filter(([path]) => path === "/membership-upgrade");
const settle = () => act(async () => {});
const button = (name: string | RegExp) => screen.getByRole("button", { name });

function choose(trigger: RegExp, option: string) {
  fireEvent.click(button(trigger));
  fireEvent.click(button(option));
}

/** Chooses the member, fills a coaching upgrade that keeps the expiry, and opens the review. */
function fill_and_review() {
  choose(/^为哪位会员升级 /, "王小店（账号：wang）");
  choose(/^升级后的套餐 /, "1v1私教版");
  fireEvent.change(screen.getByRole("spinbutton", { name: /^额外赠送积分/ }), { target: { value: "200" } });
  fireEvent.change(screen.getByRole("textbox", { name: /^收款凭据或批准单号/ }), { target: { value: "  PAY-001 " } });
  fireEvent.change(screen.getByRole("textbox", { name: "升级说明" }), { target: { value: "线下已收款，升级私教" } });
  fireEvent.click(button("下一步：核对升级方案"));
}

function confirm_upgrade() {
  fireEvent.click(screen.getByRole("checkbox", { name: "我已核对收款或批准方案，确认以上会员和权益无误" }));
  fireEvent.click(button("确认升级并生效"));
}

const member_choice = () => button(/^为哪位会员升级 /);

beforeEach(() => localStorage.clear());

describe("a staff membership upgrade", () => {
  it("is reviewed, stored before it is sent, sent once with the plan's body and shown as saved", async () => {
    let storedWhenSent: unknown = null;
    const { request, reload } = mount(() => {
      storedWhenSent = JSON.parse(localStorage.getItem(PENDING) ?? "null");
      return { id: "u1" };
    });
    // Only active members are offered.
    fireEvent.click(member_choice());
    expect(screen.queryByRole("button", { name: "李老板（账号：li）" })).toBeNull();
    fireEvent.click(member_choice());

    fill_and_review();
    const review = screen.getByRole("heading", { name: "核对本次升级" }).parentElement as HTMLElement;
    const rows = Array.from(review.querySelectorAll("dt")).map((term) => [
      term.textContent,
      term.nextSibling?.textContent,
    ]);
    expect(rows).toEqual([
      ["会员", "王小店（账号：wang）"],
      ["套餐", "体验版 → 1v1私教版"],
      ["原到期时间", "2030/01/01 12:00:00（北京时间）"],
      ["新到期时间", "2030/01/01 12:00:00（北京时间）"],
      ["额外赠送积分", "增加 200 积分"],
      ["业务单号", "PAY-001"],
      ["升级说明", "线下已收款，升级私教"],
    ]);
    expect(button("确认升级并生效")).toBeDisabled();

    confirm_upgrade();
    const receipt = (await screen.findByRole("heading", { name: "升级已保存" })).parentElement as HTMLElement;
    expect(receipt).toHaveAttribute("role", "status");
    expect(receipt).toHaveTextContent(
      "王小店（wang）已调整为1v1私教版，到期时间：2030/01/01 12:00:00（北京时间）。本次额外赠送 200 积分。",
    );
    expect(receipt).toHaveTextContent("业务单号：PAY-001");
    expect(posts(request).map(([, body]) => body)).toEqual([SENT]);
    const { confirmed: _confirmed, ...plan } = SENT;
    expect(storedWhenSent).toEqual({ ...plan, name: "王小店", username: "wang" });
    expect(localStorage.getItem(PENDING)).toBeNull();
    expect(reload).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows a refusal and keeps the plan under review for another try, with nothing left pending", async () => {
    const { request } = mount(() => {
      throw new RequestError("会员资料已变化，请刷新后重试。", {
        status: 409,
        retryable: false,
        outcomeUnknown: false,
      });
    });
    fill_and_review();
    confirm_upgrade();
    expect(await screen.findByRole("alert")).toHaveTextContent("会员资料已变化，请刷新后重试。");
    expect(button("确认升级并生效")).toBeEnabled();
    expect(button("返回修改升级方案")).toBeEnabled();
    expect(member_choice()).toBeEnabled();
    expect(screen.queryByText(/请保留原方案和业务单号/)).toBeNull();
    expect(localStorage.getItem(PENDING)).toBeNull();
    expect(posts(request)).toHaveLength(1);
  });

  it("sends nothing when the browser cannot keep the plan", async () => {
    const { request } = mount(() => ({}));
    fill_and_review();
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    try {
      confirm_upgrade();
      expect(await screen.findByRole("alert")).toHaveTextContent(
        "浏览器无法保留本次核对记录，本次尚未提交。请恢复本地存储后再办理。",
      );
    } finally {
      setItem.mockRestore();
    }
    expect(posts(request)).toHaveLength(0);
  });

  it("after a lost reply locks the plan, survives a reload and resends only the same plan when asked", async () => {
    const { request, view } = mount(() => {
      throw LOST();
    });
    fill_and_review();
    confirm_upgrade();
    expect(await screen.findByRole("alert")).toHaveTextContent("暂未收到办理结果");
    expect(button("按原单号核实并重试")).toBeEnabled();
    expect(button("返回修改升级方案")).toBeDisabled();
    expect(member_choice()).toBeDisabled();
    expect(button("更新会员资料")).toBeDisabled();
    expect(JSON.parse(localStorage.getItem(PENDING) ?? "null")).toMatchObject({ reference: "PAY-001" });
    expect(posts(request)).toHaveLength(1);

    // A reload of the page brings the same plan back, still uncertain, and sends nothing by itself.
    view.unmount();
    const again = mount(() => ({ id: "u1" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("发现一笔尚待核对的升级，请先核对原业务单号。");
    expect(member_choice()).toBeDisabled();
    expect(member_choice()).toHaveTextContent("王小店（账号：wang）");
    expect(screen.getByText("请保留原方案和业务单号。可先核对记录；按原单号重试只会找回或办理这一笔，不会重复发放。"));
    await settle();
    expect(posts(again.request)).toHaveLength(0);

    fireEvent.click(screen.getByRole("checkbox", { name: "我已核对收款或批准方案，确认以上会员和权益无误" }));
    fireEvent.click(button("按原单号核实并重试"));
    await screen.findByRole("heading", { name: "升级已保存" });
    expect(posts(again.request).map(([, body]) => body)).toEqual([SENT]);
    expect(localStorage.getItem(PENDING)).toBeNull();
  });

  it.each([
    {
      name: "nothing under the reference keeps the upgrade uncertain",
      found: [],
      message: "暂未查到这笔记录。请稍后再核对，或按原单号重试。",
      pending: true,
      saved: false,
    },
    {
      name: "the same plan under the reference is taken as saved",
      found: [RECORD],
      message: null,
      pending: false,
      saved: true,
    },
    {
      name: "another plan under the reference ends the uncertainty without saving this one",
      found: [{ ...RECORD, after_expires: EXPIRES + 86_400_000 }],
      message: "该业务单号已有其他升级方案，请核对原记录；本次未按当前方案办理。",
      pending: false,
      saved: false,
    },
  ])("a re-check where $name", async ({ found, message, pending, saved }) => {
    const { request, reload } = mount(
      () => {
        throw LOST();
      },
      () => ({ items: found, hasMore: false }),
    );
    fill_and_review();
    confirm_upgrade();
    fireEvent.click(await screen.findByRole("button", { name: "仅核对这笔升级是否已保存" }));
    await settle();

    expect(request).toHaveBeenCalledWith("/membership-upgrades?accountId=m1&reference=PAY-001");
    expect(posts(request)).toHaveLength(1);
    expect(localStorage.getItem(PENDING) !== null).toBe(pending);
    expect(screen.queryByRole("heading", { name: "升级已保存" }) !== null).toBe(saved);
    expect(reload).toHaveBeenCalledTimes(saved ? 1 : 0);
    if (message === null) expect(screen.queryByRole("alert")).toBeNull();
    else expect(screen.getByRole("alert")).toHaveTextContent(message);
    if (!saved) {
      // Still uncertain: only the resend of the same plan; settled: the plan may be corrected.
      expect(screen.queryByRole("button", { name: "按原单号核实并重试" }) !== null).toBe(pending);
      expect(button("返回修改升级方案")).toHaveProperty("disabled", pending);
    }
  });

  it("sends one request for a double click and shows the running state meanwhile", async () => {
    let answer!: (reply: unknown) => void;
    const { request } = mount(() => new Promise((resolve) => (answer = resolve)));
    fill_and_review();
    fireEvent.click(screen.getByRole("checkbox", { name: "我已核对收款或批准方案，确认以上会员和权益无误" }));
    const confirm = button("确认升级并生效");
    // Both clicks land before the panel renders again, so only the guard can drop the second.
    await act(async () => {
      confirm.click();
      expect(confirm).toBeEnabled();
      confirm.click();
    });
    expect(confirm).toHaveTextContent("正在保存升级");
    expect(confirm).toBeDisabled();
    expect(screen.getByRole("checkbox", { name: "我已核对收款或批准方案，确认以上会员和权益无误" })).toBeDisabled();
    expect(button("返回修改升级方案")).toBeDisabled();
    expect(posts(request)).toHaveLength(1);
    await act(async () => answer({ id: "u1" }));
    expect(screen.getByRole("heading", { name: "升级已保存" })).toBeInTheDocument();
    expect(posts(request)).toHaveLength(1);
  });
});
