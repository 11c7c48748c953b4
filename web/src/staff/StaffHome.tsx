import { type AccountSnapshot, PanelBoundary, role_label } from "../shell";
import { ArrowRightIcon, UsersIcon } from "../ui/icons";
import { home_hero, is_cost_based, role_boundary } from "./staff_roles";

const today = new Intl.DateTimeFormat("zh-CN", { month: "long", day: "numeric", weekday: "long" });

/** The notices to handle, when there are any. It reads them itself, so that a malformed list
 *  fails this panel inside its boundary, not the home around it. */
function NoticesPanel({ snapshot }: { snapshot: AccountSnapshot }) {
  const notices = snapshot.notices ?? [];
  return notices.length > 0 ? (
    <section className="panel">
      <h2>需要处理</h2>
      {notices.map((notice) => (
        <p key={notice.id}>{notice.title}</p>
      ))}
    </section>
  ) : null;
}

/** The home of every role but member: greeting, the way into the role's work area and the
 *  boundary of what the role may do. Reads the account snapshot only. */
export function StaffHome({
  snapshot,
  goToView,
  now = new Date(),
}: {
  snapshot: AccountSnapshot;
  goToView: (view: "account" | "learn" | "manage") => void;
  now?: Date;
}) {
  const { account } = snapshot;
  const costBased = is_cost_based(snapshot.billingBasis);
  const label = role_label(account.role);
  const hero = home_hero(account.role, costBased);
  return (
    <>
      {snapshot.needsCredentialSetup === true && (
        <div className="account-setup">
          <span>请先设置登录密码，保护账号与已有记录。</span>
          <button type="button" className="text-button" onClick={() => goToView("account")}>
            设置登录信息
          </button>
        </div>
      )}
      <div className="page-heading">
        <div>
          <p className="eyebrow">{today.format(now)}</p>
          <h1>{(account.name ?? "") + "，你好"}</h1>
          <p>从今天的一件具体事情开始。</p>
        </div>
        <span className="outline-tag">{label}</span>
      </div>
      <PanelBoundary heading={hero.heading} reads={[account.role, costBased]}>
        <section className="hero management-hero">
          <div>
            <p className="eyebrow">{label + "工作区"}</p>
            <h2>{hero.heading}</h2>
            <p>{hero.line}</p>
            <button type="button" className="button" onClick={() => goToView(hero.workView)}>
              进入工作区 <ArrowRightIcon aria-hidden="true" />
            </button>
          </div>
          <UsersIcon className="hero-symbol" aria-hidden="true" />
        </section>
      </PanelBoundary>
      <PanelBoundary heading="当前身份的工作边界" reads={[account.role, costBased]}>
        <section className="panel">
          <h2>当前身份的工作边界</h2>
          <p>{role_boundary(account.role, costBased)}</p>
        </section>
      </PanelBoundary>
      <PanelBoundary heading="需要处理" reads={[snapshot.notices]}>
        <NoticesPanel snapshot={snapshot} />
      </PanelBoundary>
    </>
  );
}
