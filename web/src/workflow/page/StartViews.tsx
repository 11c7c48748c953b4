import { useEffect, useRef, useState } from "react";
import { allowed_modes, CapabilityGroups, is_capability_id } from "../catalogue/capabilities";
import { cost_group_label } from "../api/labels";
import { CapabilityPicker } from "../picker/CapabilityPicker";
import { CapabilityView } from "./CapabilityView";
import { useGuidedPage } from "./page_context";
import { SubmittedTaskList } from "./SubmittedTaskList";

interface Props {
  capability: string | null;
  setCapability: (id: string | null) => void;
  initialCapability?: string;
}

const TEXT_NOT_FOUND = "没有找到这项能力。";
const TEXT_NO_ENTRY = "这项能力尚未开放前台入口。";
const TEXT_NO_MODE = "当前账号暂无可用任务方式。";

/** The home (groups and directory) and the capability view, with the submitted tasks below. */
export function StartViews({ capability, setCapability, initialCapability }: Props) {
  const page = useGuidedPage();
  const { catalog, locked, setPageError } = page;
  const [group, setGroup] = useState("general");
  const [module, setModule] = useState("");
  const [mode, setMode] = useState("single");
  const [query, setQuery] = useState("");
  const takenOver = useRef<string | null>(null);

  const usable = (id: string) => allowed_modes(catalog?.tools.find((tool) => tool.id === id));

  const select = (id: string) => {
    if (locked) return;
    const modes = usable(id);
    if (modes.length === 0) return;
    setCapability(id);
    setMode(modes[0]);
    setPageError("");
  };

  // The capability named by the route is taken over once per page.
  useEffect(() => {
    if (!catalog || !initialCapability || initialCapability === takenOver.current) return;
    takenOver.current = initialCapability;
    if (!is_capability_id(initialCapability)) {
      setPageError(TEXT_NOT_FOUND);
      return;
    }
    const found = CapabilityGroups.flatMap((entry) =>
      entry.modules
        .filter((candidate) => candidate.tools.includes(initialCapability))
        .map((candidate) => [entry, candidate] as const),
    )[0];
    if (!found) {
      setPageError(TEXT_NO_ENTRY);
      return;
    }
    setGroup(found[0].id);
    setModule(found[1].id);
    if (usable(initialCapability).length > 0) select(initialCapability);
    else setPageError(catalog.tools.find((tool) => tool.id === initialCapability)?.reason || TEXT_NO_MODE);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- runs for a new catalogue or route id only
  }, [catalog, initialCapability]);

  if (!catalog) return null;
  return (
    <>
      {capability ? (
        <CapabilityView capability={capability} moduleId={module} mode={mode} setMode={setMode} select={select} />
      ) : (
        <>
          <nav className="r1-group-nav" aria-label="内容业务分组">
            {CapabilityGroups.map((entry) => (
              <button
                key={entry.id}
                type="button"
                className={entry.id === group ? "button" : "button secondary"}
                disabled={locked}
                onClick={() => {
                  setGroup(entry.id);
                  setCapability(null);
                  setModule("");
                }}
              >
                {page.costBilling ? cost_group_label(entry.id, entry.name) : entry.name}
              </button>
            ))}
          </nav>
          <CapabilityPicker
            groupId={group}
            tools={catalog.tools}
            query={query}
            onQuery={setQuery}
            costBilling={page.costBilling}
            disabled={!page.scope || locked}
            onSelect={(id) => {
              const owner = CapabilityGroups.find((entry) => entry.id === group)?.modules.find((candidate) =>
                candidate.tools.includes(id),
              );
              setModule(owner?.id ?? "");
              select(id);
            }}
          />
        </>
      )}
      <SubmittedTaskList />
    </>
  );
}
