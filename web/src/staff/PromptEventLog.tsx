import { eventLabel, maintenanceTime, type PromptOverview } from "./prompt_maintenance";

/** Who saved, published or rolled back which version, and when. */
export function PromptEventLog({
  overview,
  canRead,
  onReadOlder,
}: {
  overview: PromptOverview;
  canRead: boolean;
  onReadOlder: () => void;
}) {
  return (
    <details className="prompt-events">
      <summary>保存与发布记录</summary>
      {overview.events.length === 0 ? (
        <p>尚无记录。</p>
      ) : (
        <ul>
          {overview.events.map((entry) => (
            <li key={entry.id}>
              {eventLabel(entry.action) + "第" + entry.version + "版 · " + (entry.actor_name || "操作者未记录")}
              <br />
              <small>{maintenanceTime(entry.created)}</small>
            </li>
          ))}
        </ul>
      )}
      {overview.nextEventsBefore !== undefined ? (
        <button type="button" className="text-button" disabled={!canRead} onClick={onReadOlder}>
          读取更早操作记录
        </button>
      ) : null}
    </details>
  );
}
