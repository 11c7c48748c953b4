import { formatBeijingTime } from "../ui/formatting";
import type { NoteVersion } from "./learning_records";

/** Earlier versions of a note, newest first as delivered; nothing without any. */
export function NoteVersions({ versions }: { versions: readonly NoteVersion[] }) {
  if (versions.length === 0) return null;
  return (
    <details className="note-versions">
      <summary>{"查看之前的笔记（" + versions.length + " 版）"}</summary>
      <small className="muted">以下是修改前的笔记，按保存顺序从新到旧排列。</small>
      {versions.map((version) => (
        <section key={version.id}>
          <small className="muted">{formatBeijingTime(version.saved_at) + " 保存（北京时间）"}</small>
          <p className="preserve">{version.content}</p>
          {version.bottleneck ? <p className="preserve">{"当时的卡壳点：" + version.bottleneck}</p> : null}
        </section>
      ))}
    </details>
  );
}
