import type { ReactNode } from "react";
import { result_origin_text } from "../results/result_origin_text";
import type { TaskRecord } from "../results/task_record";
import { catalogue_name } from "../workflow/catalogue/tool_catalogue";
import { ArrowRightIcon, BookIcon, GearIcon, SearchIcon, ShieldCheckIcon, VideoIcon } from "../ui/icons";
import { find_capability, is_capability_id } from "../workflow/catalogue/capabilities";

export interface ModeHomeProps {
  name: string;
  accountLabel: string;
  profiles: ReadonlyArray<{ id: string; name?: string }>;
  balance: { gift?: number; purchased?: number; learning?: number } | undefined;
  costMembership?: ReactNode;
  recent: readonly TaskRecord[];
  missing: readonly string[];
  onNavigate: (path: string) => void;
  onOpenResult: (task: TaskRecord) => void;
  children?: ReactNode;
}

const QuickStartCapabilities = [
  { id: "T01", small: "了解账号现状", description: "按当前权限填写账号资料，查看诊断建议。", Icon: SearchIcon },
  { id: "M04-01", small: "准备短视频内容", description: "从真实门店情况出发，选择本次内容任务。", Icon: VideoIcon },
] as const;

function result_title(task: TaskRecord): string {
  const id = task.module_id;
  if (is_capability_id(id)) return find_capability(id)!.name;
  return (id ? catalogue_name(id) : undefined) ?? "已保存成果";
}

function created_text(created: unknown): string {
  if (typeof created !== "number" && typeof created !== "string") return "";
  const date = new Date(created);
  return Number.isNaN(date.getTime()) ? "" : date.toLocaleString("zh-CN", { hour12: false });
}

const amount = (value: number | undefined) => (typeof value === "number" ? String(value) : "未知");

/** The home of a member in the guided content mode. It makes no service call. */
export function ModeHome(props: ModeHomeProps) {
  const { name, accountLabel, profiles, balance, costMembership, recent, missing, onNavigate, onOpenResult } = props;
  const today = new Date().toLocaleDateString("zh-CN", { month: "long", day: "numeric", weekday: "long" });
  const profileName = profiles[0]?.name || "还没有账号档案";
  const go = (path: string) => () => onNavigate(path);
  return (
    <>
      <div className="page-heading cv-home-heading">
        <div>
          <small>{today}</small>
          <h1>{name}，你好</h1>
          <p>今天，先解决一件具体的事。</p>
        </div>
        <span className="tag">{accountLabel}</span>
      </div>
      <div className="cv-home-overview">
        <section className="cv-start" aria-labelledby="cv-start-heading">
          <span className="eyebrow">你的经营工作台</span>
          <h2 id="cv-start-heading">
            从一个问题出发，
            <br />
            找到下一步方向。
          </h2>
          <p>
            整理账号情况，拆解视频内容，
            <br className="cv-desktop-break" />
            让每一次思考都有记录。
          </p>
          <button type="button" className="button" onClick={go("/prompt-r1")}>
            选择一个工具 <ArrowRightIcon aria-hidden="true" width={18} height={18} />
          </button>
          <div className="cv-start-note">
            <ShieldCheckIcon aria-hidden="true" width={16} height={16} />
            已提交的任务和成果可以回看
          </div>
        </section>
        <section className="cv-account" aria-labelledby="cv-account-heading">
          <div className="cv-section-heading">
            <h2 id="cv-account-heading">我的工作空间</h2>
            <button type="button" className="text-button" onClick={go("/profiles")}>
              管理 <ArrowRightIcon aria-hidden="true" width={16} height={16} />
            </button>
          </div>
          <div className="cv-profile">
            <span className="cv-profile-icon">
              <GearIcon aria-hidden="true" width={21} height={21} />
            </span>
            <div>
              <strong>{profileName}</strong>
              <small>{missing.length > 0 ? "资料待完善" : "门店资料已填写"}</small>
            </div>
          </div>
          {missing.length > 0 ? <p className="cv-missing">还需填写：{missing.join("、")}</p> : null}
          {costMembership ?? (
            <dl className="cv-balances">
              <div>
                <dt>原有套餐赠送积分</dt>
                <dd>{amount(balance?.gift)}</dd>
              </div>
              <div>
                <dt>原有购买积分</dt>
                <dd>{amount(balance?.purchased)}</dd>
              </div>
              <div>
                <dt>学习额度</dt>
                <dd>{amount(balance?.learning)}</dd>
              </div>
            </dl>
          )}
          <button type="button" className="cv-account-link" onClick={go("/membership")}>
            查看会员与权益 <ArrowRightIcon aria-hidden="true" width={18} height={18} />
          </button>
        </section>
      </div>
      {props.children}
      <section className="cv-tool-section" aria-labelledby="cv-tools-heading">
        <div className="cv-section-heading">
          <div>
            <h2 id="cv-tools-heading">从这里开始</h2>
            <p>选择一项已开放的能力，带着真实资料来填写。</p>
          </div>
          <button type="button" className="text-button" onClick={go("/prompt-r1")}>
            全部能力 <ArrowRightIcon aria-hidden="true" width={16} height={16} />
          </button>
        </div>
        <div className="cv-quick-tools">
          {QuickStartCapabilities.map(({ id, small, description, Icon }) => (
            <button key={id} type="button" className="cv-tool-link" onClick={go("/prompt-r1/tool/" + id)}>
              <span className="cv-tool-icon">
                <Icon aria-hidden="true" width={25} height={25} />
              </span>
              <span className="cv-tool-copy">
                <small>{small}</small>
                <strong>{find_capability(id)?.name}</strong>
                <span>{description}</span>
              </span>
              <ArrowRightIcon aria-hidden="true" width={20} height={20} />
            </button>
          ))}
        </div>
      </section>
      <section className="cv-recent" aria-labelledby="cv-recent-heading">
        <div className="cv-section-heading">
          <h2 id="cv-recent-heading">最近的成果</h2>
          <button type="button" className="text-button" onClick={go("/results")}>
            查看全部 <ArrowRightIcon aria-hidden="true" width={16} height={16} />
          </button>
        </div>
        {recent.length > 0 ? (
          <div className="result-list">
            {recent.map((task) => {
              const origin = result_origin_text(task);
              return (
                <button key={task.id} type="button" onClick={() => onOpenResult(task)}>
                  <div>
                    <strong>{result_title(task)}</strong>
                    <small>
                      {created_text(task.created)}
                      {origin ? " · " + origin : ""}
                    </small>
                  </div>
                  <ArrowRightIcon aria-hidden="true" width={20} height={20} />
                </button>
              );
            })}
          </div>
        ) : (
          <div className="cv-empty">
            <BookIcon aria-hidden="true" width={24} height={24} />
            <p>还没有成果。已提交的任务会在这里保存。</p>
            <button type="button" className="text-button" onClick={go("/prompt-r1")}>
              去选择工具 <ArrowRightIcon aria-hidden="true" width={16} height={16} />
            </button>
          </div>
        )}
      </section>
    </>
  );
}
