import { useCallback, useEffect, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { ErrorAlert } from "../ui/ErrorAlert";
import { AccountDeletionPage } from "./AccountDeletionPage";

/** GET /account/lifecycle: the service's deletion terms. */
export interface AccountLifecycleInfo {
  state: string;
  canDelete: boolean;
  deadlineCommitmentPublished: boolean;
  onlineDeletionDays: number;
  backupAfterOnlineDays: number;
  totalDeletionDays: number;
  backupRetentionVerified: boolean;
}

interface Props {
  request: RequestFunction;
  maskedPhone?: string;
  name?: string;
  /** The application root's deletion handler; absent in a plain browser. */
  onDeletion?: (password: string) => Promise<unknown>;
  onReceipt: () => void;
  onOverview: () => void;
  onData: () => void;
}

const TEXT_TERMS_UNAVAILABLE = "账号注销状态暂不可用，请重新读取。";

export function processing_notice(terms: AccountLifecycleInfo): string {
  const schedule =
    "在线个人业务数据在申请后 " +
    terms.onlineDeletionDays +
    " 个自然日内清理；备份在在线清理后最长 " +
    terms.backupAfterOnlineDays +
    " 天、申请起最长 " +
    terms.totalDeletionDays +
    " 天处理。";
  const text = terms.deadlineCommitmentPublished
    ? schedule
    : "处理执行目标为：" + schedule + "当前机制仍待验收，以上时间不作为已验证的备份清理承诺。";
  return terms.backupRetentionVerified === true
    ? text
    : text + "备份保留和清理机制尚未核验，处理进度以独立回执显示的事实为准。";
}

/** The deletion sub-page of account security: reads the terms, then offers the
 *  confirmation form, only inside the installed application. */
export function AccountDeletionSubPage({
  request,
  maskedPhone,
  name,
  onDeletion,
  onReceipt,
  onOverview,
  onData,
}: Props) {
  const [terms, setTerms] = useState<AccountLifecycleInfo | null>(null);
  const [error, setError] = useState("");
  const read = useRef(0);

  const readTerms = useCallback(async () => {
    const current = ++read.current;
    setTerms(null);
    setError("");
    try {
      const reply = (await request("/account/lifecycle")) as AccountLifecycleInfo | null;
      if (reply?.state !== "active" || reply.canDelete !== true) throw new Error(TEXT_TERMS_UNAVAILABLE);
      if (current === read.current) setTerms(reply);
    } catch (failure) {
      if (current === read.current) setError(error_message(failure));
    }
  }, [request]);

  useEffect(() => {
    void readTerms();
    // Replies that arrive after the sub-page was left are ignored.
    return () => {
      read.current += 1;
    };
  }, [readTerms]);

  const back = (
    <button type="button" className="back" onClick={onOverview}>
      ← 返回账号与安全
    </button>
  );

  if (!terms) {
    return (
      <section className="lifecycle-page">
        {back}
        <h1>注销账号</h1>
        {error ? (
          <>
            <ErrorAlert text={error} />
            <button type="button" className="button secondary" onClick={() => void readTerms()}>
              重新读取注销说明
            </button>
          </>
        ) : (
          <p role="status">正在读取账号处理说明…</p>
        )}
      </section>
    );
  }

  if (!onDeletion) {
    return (
      <section className="lifecycle-page">
        {back}
        <h1>注销账号</h1>
        <div className="panel">
          <p>当前环境无法安全保存独立注销查询凭据。请在已登录的Selvane安装客户端打开“我的 → 账号与安全 → 注销账号”。</p>
          <p>你仍可先导出个人资料，无需等待会员到期或清空积分。</p>
          <button type="button" className="button secondary" onClick={onData}>
            查看与导出我的资料
          </button>
        </div>
      </section>
    );
  }

  return (
    <AccountDeletionPage
      username={maskedPhone || name || "当前账号"}
      onBack={onOverview}
      onExport={onData}
      onConfirm={onDeletion}
      onCheckStatus={onReceipt}
      processingNotice={<p>{processing_notice(terms)}</p>}
    />
  );
}
