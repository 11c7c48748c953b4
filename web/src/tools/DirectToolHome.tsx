import { result_origin_text } from "../results/result_origin_text";
import type { TaskRecord, ToolRecord } from "../results/task_record";
import { useAccount, useNavigate, useProfileGate, useSetCurrentTask, useShellOperations, useTasks } from "../shell";
import { ArrowRightIcon, CheckIcon } from "../ui/icons";
import { missingStoreFields } from "../results/store_fields";
import { recent_results } from "./tool_availability";
import { MemberDirectory } from "./DirectoryView";
import CourseInbox from "../learning/CourseInbox";
import { useMemberTools } from "./use_member_tools";

function created_text(created: unknown): string {
  if (typeof created !== "number" || !Number.isFinite(created)) return "";
  return new Date(created).toLocaleString("zh-CN", { hour12: false });
}

function RecentResults({ tasks, tools }: { tasks: TaskRecord[]; tools: readonly ToolRecord[] }) {
  const { go_to_view } = useShellOperations();
  const setCurrentTask = useSetCurrentTask();
  const navigate = useNavigate();
  return (
    <section className="cv-recent" aria-labelledby="cv-recent-heading">
      <div className="cv-section-heading">
        <h2 id="cv-recent-heading">最近的成果</h2>
        <button type="button" className="text-button" onClick={() => go_to_view("history")}>
          查看全部 <ArrowRightIcon aria-hidden="true" width={16} height={16} />
        </button>
      </div>
      <div className="result-list">
        {tasks.map((task) => (
          <button
            type="button"
            key={task.id}
            onClick={() => {
              setCurrentTask(task);
              navigate("/results/" + encodeURIComponent(task.id));
            }}
          >
            <CheckIcon aria-hidden="true" />
            <div>
              <strong>{tools.find((tool) => tool.id === task.module_id)?.name ?? "工具成果"}</strong>
              <small>{created_text(task.created) + " · " + result_origin_text(task)}</small>
            </div>
            <ArrowRightIcon aria-hidden="true" width={20} height={20} />
          </button>
        ))}
      </div>
    </section>
  );
}

/** The home of a member of the direct-tool mode: the directory, set-up hints, notices and the
 *  latest results. */
export default function DirectToolHome() {
  const account = useAccount();
  const { tools } = useMemberTools();
  const { go_to_view } = useShellOperations();
  const { gate } = useProfileGate();
  const recent = recent_results(useTasks() ?? []);

  const expires = account.account.expires;
  const member = typeof expires === "number" && expires > Date.now();
  const profileReady = gate?.accountId === account.account.id && gate.snapshot?.ready === true;
  const gaps = profileReady ? [] : missingStoreFields(account.profiles?.[0]?.data);
  const notices = account.notices ?? [];

  return (
    <>
      <MemberDirectory />
      {account.needsCredentialSetup === true ? (
        <div className="account-setup">
          <p>请先设置登录密码，保护账号与已有记录。</p>
          <button type="button" className="text-button" onClick={() => go_to_view("account")}>
            设置登录信息
          </button>
        </div>
      ) : null}
      <CourseInbox key={account.account.id} />
      {!member || gaps.length > 0 ? (
        <section className="panel onboarding" aria-labelledby="onboarding-heading">
          <h2 id="onboarding-heading">开始使用前</h2>
          <div className="onboarding-steps">
            <div>
              <strong>会员资格</strong>
              {member ? (
                <span className="tag">已开通</span>
              ) : (
                <button type="button" className="button secondary" onClick={() => go_to_view("wallet")}>
                  兑换激活码
                </button>
              )}
            </div>
            <div>
              <strong>门店资料</strong>
              {gaps.length > 0 ? (
                <>
                  <p>{"还需填写：" + gaps.join("、") + "。"}</p>
                  <button type="button" className="button secondary" onClick={() => go_to_view("profile")}>
                    填写门店资料
                  </button>
                </>
              ) : (
                <span className="tag">已填写</span>
              )}
            </div>
          </div>
        </section>
      ) : null}
      {notices.length > 0 ? (
        <section className="panel" aria-labelledby="notices-heading">
          <h2 id="notices-heading">需要处理</h2>
          {notices.map((notice) => (
            <p key={notice.id}>{notice.title}</p>
          ))}
        </section>
      ) : null}
      {recent.length > 0 ? <RecentResults tasks={recent} tools={tools} /> : null}
    </>
  );
}
