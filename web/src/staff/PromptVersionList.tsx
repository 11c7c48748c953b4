import { maintenanceTime, type PromptOverview } from "./prompt_maintenance";

/** The tool's saved versions, newest first, each one a button that opens it; a tool without any
 *  version offers to write the first. */
export function PromptVersionList({
  overview,
  canRead,
  onRead,
  onReadOlder,
  onStartFirst,
}: {
  overview: PromptOverview;
  canRead: boolean;
  onRead: (version: number) => void;
  onReadOlder: () => void;
  onStartFirst: () => void;
}) {
  return (
    <>
      <p>{"当前发布：" + (overview.publishedVersion ?? "尚未发布") + "；最新保存：" + overview.latestVersion + "。"}</p>
      <div className="prompt-version-list">
        {overview.versions.map((entry) => (
          <button
            key={entry.id}
            type="button"
            className="button secondary"
            disabled={!canRead}
            onClick={() => onRead(entry.version)}
          >
            {"读取第" + entry.version + "版" + (entry.version === overview.publishedVersion ? "（已发布）" : "")}
            <small>{maintenanceTime(entry.created) + " · " + (entry.author_name || "操作者未记录")}</small>
          </button>
        ))}
      </div>
      {overview.nextVersionsBefore !== undefined ? (
        <button type="button" className="text-button" disabled={!canRead} onClick={onReadOlder}>
          读取更早版本
        </button>
      ) : null}
      {overview.latestVersion === 0 ? (
        <button type="button" className="button secondary" onClick={onStartFirst}>
          填写首版
        </button>
      ) : null}
    </>
  );
}
