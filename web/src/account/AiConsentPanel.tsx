import { useState, type FormEvent, type ReactNode } from "react";
import { ErrorAlert } from "../ui/ErrorAlert";

export interface AiConsentPanelProps {
  /** The notice version that may be accepted; none while unread or while an outcome is unknown. */
  version: string | undefined;
  accepted: boolean;
  statusMessage: string;
  disclosure: ReactNode;
  pending: boolean;
  blocked: boolean;
  error: string;
  onAccept: () => void;
  onWithdraw: () => void;
  onBack: () => void;
}

/** The AI notice with its accept or withdraw form. Drawn afresh for each notice version and state,
 *  so a tick never carries over to another question. */
export function AiConsentPanel(props: AiConsentPanelProps) {
  const { version, accepted, pending, blocked } = props;
  const [ticked, setTicked] = useState(false);

  const withdraw = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (ticked && !pending && !blocked) props.onWithdraw();
  };
  const accept = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (ticked && version !== undefined && !pending && !blocked) props.onAccept();
  };

  return (
    <section className="ai-consent lifecycle-page">
      <button type="button" className="back" disabled={pending} onClick={props.onBack}>
        ← 返回账号与安全
      </button>
      <h1>AI 使用与数据说明</h1>
      <p role="status">{props.statusMessage}</p>
      <section className="panel">
        <h2>{accepted ? "管理 AI 数据使用" : "使用 AI 功能前，请确认"}</h2>
        <p>生成、修改或识别内容时，需要将当前任务资料交由 AI 服务方处理。详细说明包括服务方、数据用途和撤回方式。</p>
        <details className="ai-consent-details">
          <summary>查看完整 AI 数据处理说明</summary>
          {props.disclosure}
        </details>
        <p>你的选择应用于同一账号的所有设备。已有资料与成果仍可查看、复制和导出。</p>
        {accepted ? (
          <form onSubmit={withdraw}>
            <h3>撤回 AI 使用同意</h3>
            <p>撤回后停止新的 AI 请求。已经发送的任务仍按实际处理结果结算，已有成果不会因此被锁定。</p>
            <label className="check-line">
              <input
                type="checkbox"
                checked={ticked}
                disabled={pending || blocked}
                onChange={(event) => setTicked(event.currentTarget.checked)}
              />
              <span>确认对当前账号撤回 AI 使用同意</span>
            </label>
            <button type="submit" className="button secondary" disabled={pending || blocked || !ticked}>
              {pending ? "正在保存…" : "确认撤回同意"}
            </button>
          </form>
        ) : (
          <form onSubmit={accept}>
            <label className="check-line">
              <input
                type="checkbox"
                checked={ticked}
                disabled={pending || blocked || version === undefined}
                onChange={(event) => setTicked(event.currentTarget.checked)}
              />
              <span>我已阅读《AI 数据处理说明》，同意将当前任务所需资料发送给说明中的服务方处理。</span>
            </label>
            <div className="lifecycle-actions">
              <button
                type="submit"
                className="button"
                disabled={pending || blocked || version === undefined || !ticked}
              >
                {pending ? "正在保存…" : "同意使用 AI"}
              </button>
              <button type="button" className="button secondary" disabled={pending} onClick={props.onBack}>
                暂不同意，返回
              </button>
            </div>
          </form>
        )}
        <ErrorAlert text={props.error} />
      </section>
    </section>
  );
}
