import type { ReactNode } from "react";
import { PanelBoundary } from "../shell";

export type SecuritySubPage = "" | "phone" | "ai" | "data" | "deletion";

interface Props {
  name: string;
  /** Undefined while unread; "" when the account has none or the read failed. */
  loginPhone: string | undefined;
  aiStatus: string;
  onOpen: (page: SecuritySubPage) => void;
  onBack: () => void;
  allowRecovery: boolean;
}

function OptionPanel(props: { heading: string; children: ReactNode; button: string; onOpen: () => void }) {
  return (
    <PanelBoundary heading={props.heading}>
      <div className="panel">
        <h2>{props.heading}</h2>
        <p>{props.children}</p>
        <button type="button" className="button secondary" onClick={props.onOpen}>
          {props.button}
        </button>
      </div>
    </PanelBoundary>
  );
}

/** The account-security overview: who is signed in, and one panel per security sub-page. */
export function SecurityOverview({ name, loginPhone, aiStatus, onOpen, onBack, allowRecovery }: Props) {
  const phone = loginPhone === undefined ? "正在读取…" : loginPhone === "" ? "尚未绑定" : loginPhone;
  return (
    <section className="account-safety">
      <button type="button" className="back" onClick={onBack}>
        ← 返回个人资料
      </button>
      <h1>账号与安全</h1>
      <p>
        {name === "" ? "尚未设置昵称" : name}
        {" · 登录手机号："}
        {phone}
      </p>
      <div className="lifecycle-options">
        {allowRecovery && (
          <OptionPanel heading="绑定手机号" button="管理绑定手机号" onOpen={() => onOpen("phone")}>
            核验后可更换绑定手机号。日常用手机号和密码登录，忘记密码可通过原手机号重置。
          </OptionPanel>
        )}
        <OptionPanel heading="AI 使用与数据说明" button="查看 AI 使用设置" onOpen={() => onOpen("ai")}>
          {aiStatus !== "" && (
            <>
              <strong>{aiStatus}</strong>
              <br />
            </>
          )}
          查看任务资料的使用方式，或撤回 AI 使用同意。已有资料、成果和导出仍可使用。
        </OptionPanel>
        <OptionPanel heading="注销账号" button="注销账号" onOpen={() => onOpen("deletion")}>
          注销影响使用同一账号的 Windows、安卓和 iPhone。提交前可先导出需要保留的资料。
        </OptionPanel>
        <OptionPanel heading="我的资料与导出" button="管理我的资料" onOpen={() => onOpen("data")}>
          导出共同账号的个人资料，或自行删除不再保留的内容。会员到期或撤回 AI 同意后仍可使用。
        </OptionPanel>
      </div>
    </section>
  );
}
