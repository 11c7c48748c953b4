export interface NeedsPanelProps {
  aiConsentCurrent: boolean;
  credentialSetup: boolean;
  membershipExpired: boolean;
  missingFields: readonly string[];
  notices: ReadonlyArray<{ id: string; title: string }>;
  iosCompanion?: boolean;
  onAi: () => void;
  onCredentials: () => void;
  onWallet: () => void;
  onProfile: () => void;
}

/** What stands in the way of new AI tasks, each with the button that leads to where it is settled;
 *  nothing at all when nothing does. */
export function NeedsPanel(props: NeedsPanelProps) {
  const { aiConsentCurrent, credentialSetup, membershipExpired, missingFields, notices, iosCompanion = false } = props;
  if (
    !credentialSetup &&
    aiConsentCurrent &&
    !membershipExpired &&
    missingFields.length === 0 &&
    notices.length === 0
  ) {
    return null;
  }
  return (
    <section className="r1-home-needs" aria-label="需要处理的事项">
      {!aiConsentCurrent ? (
        <div className="r1-home-need">
          <p>新 AI 任务需要先阅读并同意使用说明；已有成果仍可查看。</p>
          <button type="button" className="text-button" onClick={props.onAi}>
            查看 AI 使用说明
          </button>
        </div>
      ) : null}
      {credentialSetup ? (
        <div className="r1-home-need">
          <p>请先设置登录密码，保护账号与已有记录。</p>
          <button type="button" className="text-button" onClick={props.onCredentials}>
            设置登录信息
          </button>
        </div>
      ) : null}
      {membershipExpired ? (
        <div className="r1-home-need">
          <p>当前会员资格尚未开通或已到期，生成任务暂不可提交。</p>
          {iosCompanion ? null : (
            <button type="button" className="text-button" onClick={props.onWallet}>
              查看会员与积分
            </button>
          )}
        </div>
      ) : null}
      {missingFields.length > 0 ? (
        <div className="r1-home-need">
          <p>门店资料还需填写：{missingFields.join("、")}。</p>
          <button type="button" className="text-button" onClick={props.onProfile}>
            填写门店资料
          </button>
        </div>
      ) : null}
      {notices.length > 0 ? (
        <div className="r1-home-need r1-home-notices">
          {/* A heading to assistive technology, the stylesheet's strong label on screen. */}
          <strong role="heading" aria-level={3}>
            需要处理
          </strong>
          <div>
            {notices.map((notice) => (
              <p key={notice.id}>{notice.title}</p>
            ))}
          </div>
        </div>
      ) : null}
    </section>
  );
}
