import { useId } from "react";
import { allowed_modes, type CapabilityAccess } from "../catalogue/capabilities";
import { ArrowRightIcon, SearchIcon } from "../../ui/icons";
import { directory_entries, output_shape_text, type DirectoryEntry } from "./capability_directory";
import { EXAMPLE_LABEL } from "./capability_descriptions";

interface Props {
  groupId: string;
  tools: readonly CapabilityAccess[];
  query: string;
  onQuery: (query: string) => void;
  disabled: boolean;
  onSelect: (toolId: string) => void;
  costBilling?: boolean;
}

const TEXT_DEFAULT_INPUT = "使用当前已确认的资料；如仍缺少关键信息，提交前会提示。";

function Needs({ entry, costBilling }: { entry: DirectoryEntry; costBilling: boolean }) {
  const required = entry.inputGuidance.filter((item) => item.requirement === "required" && item.source === "user");
  const context = entry.inputGuidance.filter((item) => item.source === "account_context");
  return (
    <div className="r1-capability-detail">
      <strong>需要提供</strong>
      <p>{required.length > 0 ? required.map((item) => item.label).join("、") : TEXT_DEFAULT_INPUT}</p>
      {context.length > 0 ? <small>已有经营资料可沿用：{context.map((item) => item.label).join("、")}</small> : null}
      {entry.positioningRequired && !costBilling ? <small>需要先确认当前账号定位。</small> : null}
    </div>
  );
}

/** The capabilities of one group as an expandable directory with a search over their words. */
export function CapabilityPicker({ groupId, tools, query, onQuery, disabled, onSelect, costBilling = false }: Props) {
  const heading_id = useId();
  const entries = directory_entries(groupId, query);
  return (
    <section className="r1-capability-directory" aria-labelledby={heading_id}>
      <h2 id={heading_id}>全部能力</h2>
      <div className="r1-capability-search">
        <SearchIcon aria-hidden="true" />
        <input
          type="search"
          aria-label="搜索全部能力"
          placeholder="搜索任务或能力"
          value={query}
          onChange={(event) => onQuery(event.target.value)}
        />
      </div>
      <p className="r1-capability-count">{entries.length} 项能力 · 权限与可用方式以当前账号为准</p>
      <div className="r1-capability-list">
        {entries.map((entry) => {
          const access = tools.find((tool) => tool.id === entry.toolId);
          const startable = allowed_modes(access).length > 0;
          return (
            <details key={entry.toolId} className="r1-capability-item">
              <summary>
                <span>
                  <strong>{entry.name}</strong>
                  <small>{entry.purpose}</small>
                </span>
                <span className={startable ? "r1-capability-state" : "r1-capability-state unavailable"}>
                  {startable ? "可开始" : access?.reason || "当前不可用"}
                </span>
              </summary>
              <div className="r1-capability-body">
                <Needs entry={entry} costBilling={costBilling} />
                <div className="r1-capability-detail">
                  <strong>可以得到</strong>
                  <p>{output_shape_text(entry.outputShape)}</p>
                </div>
                <details className="r1-capability-example">
                  <summary>{EXAMPLE_LABEL}</summary>
                  <p>{entry.exampleText}</p>
                </details>
                <button
                  type="button"
                  className="button"
                  disabled={disabled || !startable}
                  onClick={() => onSelect(entry.toolId)}
                >
                  开始这项任务 <ArrowRightIcon aria-hidden="true" />
                </button>
              </div>
            </details>
          );
        })}
      </div>
      {entries.length === 0 ? <p className="r1-capability-empty">没有匹配的能力，请换个任务词试试。</p> : null}
    </section>
  );
}
