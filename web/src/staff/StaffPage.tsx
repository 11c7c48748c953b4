import { useCallback, useEffect, useState } from "react";
import { formatLocalDateTime } from "../ui/formatting";
import { error_message } from "../native/request_error";
import { copy_text } from "../ui/clipboard";
import { useRequests } from "../shell";
import { LabeledField } from "../ui/LabeledField";
import { SingleSelect } from "../ui/SingleSelect";
import { useSingleFlight } from "../ui/useSingleFlight";
import {
  INVITABLE_ROLES,
  inviteStateLabel,
  matchingStaff,
  nextStaffStatus,
  readCreatedInvite,
  readStaffInvites,
  readStaffMembers,
  roleLabel,
  staffLinkLine,
  type CreatedInvite,
  type StaffInvite,
  type StaffMember,
} from "./staff_invites";

/** The staff page ("/staff-invites") of the technical staff: invitations, staff accounts, and
 *  stopping or restarting them. It reports its outcomes itself, not through the shell's notices. */
export default function StaffPage() {
  const { shell_request } = useRequests();
  const [members, setMembers] = useState<StaffMember[]>([]);
  const [invites, setInvites] = useState<StaffInvite[]>([]);
  const [role, setRole] = useState("");
  const [requestId, setRequestId] = useState(() => crypto.randomUUID());
  const [revealed, setRevealed] = useState<CreatedInvite | null>(null);
  const [review, setReview] = useState<StaffMember | null>(null);
  const [search, setSearch] = useState("");
  const [error, setError] = useState("");
  const [status, setStatus] = useState("");
  const flight = useSingleFlight<string>();
  const busy = flight.busy !== null;

  const load = useCallback(async () => {
    const [staffReply, invitesReply] = await Promise.all([shell_request("/staff"), shell_request("/staff-invites")]);
    const nextMembers = readStaffMembers(staffReply);
    const nextInvites = readStaffInvites(invitesReply);
    setMembers(nextMembers);
    setInvites(nextInvites);
  }, [shell_request]);

  useEffect(() => {
    load().catch((failure: unknown) => setError(error_message(failure)));
  }, [load]);

  /** One action at a time: the action, then both lists again; the first failure is shown. */
  const act = (name: string, action: () => Promise<void>) =>
    flight.run(name, async () => {
      setError("");
      setStatus("");
      try {
        await action();
        await load();
      } catch (failure) {
        setError(error_message(failure));
      }
    });

  const createInvite = () =>
    act("invite", async () => {
      const reply = readCreatedInvite(await shell_request("/staff-invites", { role, requestId }));
      setRevealed(reply);
      setRequestId(crypto.randomUUID());
    });

  const changeStatus = (member: StaffMember) =>
    act("status", async () => {
      const next = nextStaffStatus(member.status);
      await shell_request("/staff-status", { id: member.id, expectedStatus: member.status, status: next });
      setStatus(next === "inactive" ? "账号已停用，登录会话已撤销" : "账号已重新启用，请本人重新登录");
      setReview(null);
    });

  const revoke = (invite: StaffInvite) =>
    act("revoke", async () => {
      await shell_request("/staff-invite-revoke", { id: invite.id });
      setRevealed(null);
      setStatus("邀请已撤销");
    });

  const refresh = () => act("refresh", async () => undefined);

  const copyCode = async (token: string) => {
    try {
      await copy_text(token);
      setStatus("邀请码已复制");
    } catch {
      setError("复制失败，请手动选择邀请码复制。");
    }
  };

  const shown = matchingStaff(members, search);

  return (
    <>
      <div className="page-heading">
        <div>
          <h1>工作人员</h1>
          <p>已有账号请在“业务管理 → 用户详情与权限”设置工作身份；新账号也可通过邀请注册。</p>
        </div>
      </div>
      {error ? (
        <p className="error" role="alert">
          {error}
        </p>
      ) : null}
      {status ? <p role="status">{status}</p> : null}
      <section className="panel staff-invites">
        <h2>邀请一位工作人员</h2>
        <form
          onSubmit={(event) => {
            event.preventDefault();
            void createInvite();
          }}
        >
          <LabeledField label="工作人员身份">
            <SingleSelect
              name="role"
              required
              value={role}
              aria-label="工作人员身份"
              onChange={(event) => {
                setRole(event.target.value);
                setRequestId(crypto.randomUUID());
              }}
            >
              <option value="">请选择身份</option>
              {INVITABLE_ROLES.map((entry) => (
                <option key={entry} value={entry}>
                  {roleLabel(entry)}
                </option>
              ))}
            </SingleSelect>
          </LabeledField>
          <button type="submit" className="button" disabled={busy || role === ""}>
            创建邀请
          </button>
        </form>
        <p className="muted">每份邀请仅供一人使用，24小时内有效。不会授予技术管理或原始提示词权限。</p>
        {revealed ? (
          <div className="invitation-reveal">
            <h3>{roleLabel(revealed.role) + "邀请"}</h3>
            <p>请让受邀人员在注册页展开“工作人员邀请”，填写以下邀请码，并设置自己的账号密码。</p>
            <code>{revealed.token}</code>
            <p>{"有效至 " + formatLocalDateTime(revealed.expires)}</p>
            <button type="button" className="button secondary" onClick={() => void copyCode(revealed.token)}>
              复制邀请码
            </button>
            <button type="button" className="text-button" onClick={() => setRevealed(null)}>
              隐藏邀请码
            </button>
          </div>
        ) : null}
      </section>
      <section className="panel">
        <div className="section-title">
          <h2>已开通工作人员</h2>
          <button type="button" className="text-button" disabled={busy} onClick={() => void refresh()}>
            刷新人员
          </button>
        </div>
        <p className="muted">代理合作状态在“业务管理”中处理。</p>
        <LabeledField label="查找工作人员">
          <input
            type="search"
            placeholder="输入姓名或账号"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </LabeledField>
        {shown.length === 0 ? (
          <p className="muted">没有找到符合条件的工作人员。</p>
        ) : (
          <ul className="invitation-list">
            {shown.map((member) => {
              const links = staffLinkLine(member);
              return (
                <li key={member.id}>
                  <div>
                    <strong>{member.name}</strong>
                    <small>{roleLabel(member.role) + " · " + member.username}</small>
                    {links ? <small>{links}</small> : null}
                  </div>
                  <span>{member.status === "active" ? "正常" : "已停用"}</span>
                  <button type="button" className="text-button" disabled={busy} onClick={() => setReview(member)}>
                    {member.status === "active" ? "停用账号" : "重新启用"}
                  </button>
                </li>
              );
            })}
          </ul>
        )}
        {review ? (
          <StatusReview member={review} busy={busy} onConfirm={changeStatus} onCancel={() => setReview(null)} />
        ) : null}
      </section>
      <section className="panel">
        <div className="section-title">
          <h2>最近的邀请</h2>
          <button type="button" className="text-button" disabled={busy} onClick={() => void refresh()}>
            刷新列表
          </button>
        </div>
        {invites.length === 0 ? (
          <p className="muted">还没有邀请记录。</p>
        ) : (
          <ul className="invitation-list">
            {invites.map((invite) => (
              <li key={invite.id}>
                <div>
                  <strong>{roleLabel(invite.role)}</strong>
                  <small>{formatLocalDateTime(invite.created)}</small>
                </div>
                <span>{inviteStateLabel(invite.status)}</span>
                {invite.status === "pending" ? (
                  <button type="button" className="text-button" disabled={busy} onClick={() => void revoke(invite)}>
                    撤销邀请
                  </button>
                ) : null}
              </li>
            ))}
          </ul>
        )}
      </section>
    </>
  );
}

function StatusReview({
  member,
  busy,
  onConfirm,
  onCancel,
}: {
  member: StaffMember;
  busy: boolean;
  onConfirm: (member: StaffMember) => void;
  onCancel: () => void;
}) {
  const active = member.status === "active";
  return (
    <div className="staff-status-review">
      <h3>{(active ? "停用" : "重新启用") + " " + member.name + " 的账号"}</h3>
      <p>
        {active
          ? "停用后，该人员不能登录，已登录设备将退出。课程、跟进和业务记录会保留；请在“班级与带教”中完成需要的人员交接。"
          : "重新启用后，该人员可以使用原账号密码重新登录，按当前分配的班级与学员范围工作。旧登录会话不会恢复。"}
      </p>
      <button type="button" className="button" disabled={busy} onClick={() => onConfirm(member)}>
        {active ? "确认停用" : "确认启用"}
      </button>
      <button type="button" className="text-button" disabled={busy} onClick={onCancel}>
        取消
      </button>
    </div>
  );
}
