import type { ToolRecord } from "../results/task_record";
import { ArrowRightIcon, SearchIcon } from "../ui/icons";
import { tool_availability } from "./tool_availability";
import { group_tools } from "./tool_search";

export interface ToolDirectoryProps {
  tools: readonly ToolRecord[];
  onOpen: (tool: ToolRecord) => void;
  pointsWord: string;
  query: string;
  onQuery: (query: string) => void;
}

function price_line(tool: ToolRecord, pointsWord: string): string {
  const { canSubmit, reason } = tool_availability(tool);
  if (canSubmit && tool.points) return `${tool.points} ${pointsWord} / 次`;
  return reason ?? "按账号权限使用";
}

/** The member's tools under their groups, searchable by a tool's words or by what is wanted. */
export function ToolDirectory({ tools, onOpen, pointsWord, query, onQuery }: ToolDirectoryProps) {
  const groups = group_tools(tools, query);
  return (
    <section className="cv-directory" aria-label="工具目录">
      <label className="cv-directory-search">
        <SearchIcon aria-hidden="true" width={18} height={18} />
        <input
          type="search"
          value={query}
          placeholder="搜索工具或想完成的事情"
          aria-label="搜索工具"
          onChange={(event) => onQuery(event.target.value)}
        />
      </label>
      {groups.length === 0 ? <p className="cv-directory-empty">没有匹配的工具，请换个关键词。</p> : null}
      {groups.map((group) => (
        <section className="cv-directory-group" key={group.name} aria-labelledby={"tool-group-" + group.name}>
          <h2 id={"tool-group-" + group.name}>{group.name}</h2>
          <div className="cv-directory-grid">
            {group.items.map((tool) => {
              const { canOpen, reason } = tool_availability(tool);
              return (
                <button
                  type="button"
                  className="cv-directory-tool"
                  key={tool.id}
                  disabled={!canOpen}
                  title={reason}
                  onClick={() => onOpen(tool)}
                >
                  <span>
                    <strong>{tool.name ?? tool.id}</strong>
                    <small>{price_line(tool, pointsWord)}</small>
                  </span>
                  <ArrowRightIcon aria-hidden="true" width={16} height={16} />
                </button>
              );
            })}
          </div>
        </section>
      ))}
    </section>
  );
}
