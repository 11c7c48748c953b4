import { fireEvent, render, screen } from "@testing-library/react";
import { RequestError } from "../native/request_error";
import { AccountDeletionPage } from "./AccountDeletionPage";
import { processing_notice } from "./AccountDeletionSubPage";
import { DeletionProgress } from "../shell";

function page(onConfirm: (password: string) => Promise<unknown>) {
  const onCheckStatus = vi.fn();
  render(
    <AccountDeletionPage
      username="138****8000"
      onBack={vi.fn()}
      onExport={vi.fn()}
      onConfirm={onConfirm}
      onCheckStatus={onCheckStatus}
      processingNotice={null}
    />,
  );
  return onCheckStatus;
}

const password = () => screen.getByLabelText("注销确认的当前密码");
const submit = () => screen.getByRole("button", { name: "确认注销共同账号" });
const acknowledge = () => fireEvent.click(screen.getByLabelText(/我已了解这是共同账号注销/));

describe("account deletion page", () => {
  it("confirms only with a password and the acknowledgement; a refusal clears the password", async () => {
    const onConfirm = vi
      .fn()
      .mockRejectedValue(new RequestError("当前密码不正确", { status: 403, retryable: false, outcomeUnknown: false }));
    page(onConfirm);
    expect(submit()).toBeDisabled();
    fireEvent.change(password(), { target: { value: "secret12" } });
    expect(submit()).toBeDisabled();
    acknowledge();
    expect(submit()).toBeEnabled();
    fireEvent.click(submit());
    expect(await screen.findByRole("alert")).toHaveTextContent("当前密码不正确");
    expect(onConfirm).toHaveBeenCalledWith("secret12");
    expect(password()).toHaveValue("");
    expect(password()).toBeEnabled();
  });

  it("an unknown outcome locks the form and offers only the status query", async () => {
    const failure = Object.assign(new Error("操作结果尚未确认，请先查询原申请状态。"), { outcomeUnknown: true });
    const onCheckStatus = page(vi.fn().mockRejectedValue(failure));
    fireEvent.change(password(), { target: { value: "secret12" } });
    acknowledge();
    fireEvent.click(submit());
    await screen.findByText("没有收到明确回执，暂时无法确认申请结果。请先查看注销状态，不要重复提交。");
    expect(password()).toBeDisabled();
    expect(submit()).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "查询本次注销状态" }));
    expect(onCheckStatus).toHaveBeenCalled();
  });
});

describe("deletion receipt", () => {
  it("shows unknown times as not confirmed and due times as targets without a published commitment", () => {
    render(
      <DeletionProgress
        receipt={{
          state: "erasing",
          requestedAt: Date.UTC(2025, 0, 2, 3, 4),
          onlineDueAt: Date.UTC(2025, 0, 17),
          onlineErasedAt: null,
          backupPurgeDueAt: null,
          backupStatus: "pending",
          deadlineCommitmentPublished: false,
        }}
      />,
    );
    expect(screen.getByRole("status")).toHaveTextContent("正在清理在线个人业务数据");
    expect(screen.getByText("在线清理完成时间").nextSibling).toHaveTextContent("尚未确认");
    expect(screen.getByText("在线清理执行目标")).toBeInTheDocument();
    expect(screen.getByText("备份清理执行目标")).toBeInTheDocument();
    expect(screen.getByText("待完成")).toBeInTheDocument();
    expect(screen.getByText(/所列时间为处理执行目标/)).toBeInTheDocument();
  });

  it.each([
    [true, true, "在线个人业务数据在申请后 15 个自然日内清理；备份在在线清理后最长 30 天、申请起最长 45 天处理。"],
    [
      false,
      false,
      "处理执行目标为：在线个人业务数据在申请后 15 个自然日内清理；备份在在线清理后最长 30 天、申请起最长 45 天处理。当前机制仍待验收，以上时间不作为已验证的备份清理承诺。备份保留和清理机制尚未核验，处理进度以独立回执显示的事实为准。",
    ],
  ])("processing notice (published %s, verified %s)", (published, verified, text) => {
    expect(
      processing_notice({
        state: "active",
        canDelete: true,
        deadlineCommitmentPublished: published,
        onlineDeletionDays: 15,
        backupAfterOnlineDays: 30,
        totalDeletionDays: 45,
        backupRetentionVerified: verified,
      }),
    ).toBe(text);
  });
});
