import { useEffect, useState, type FormEvent } from "react";
import type { PromptActions } from "./prompt_maintenance";
import { PromptVersionTest } from "./PromptVersionTest";
import type { PromptRun } from "./usePromptRunner";

/** The open version's text: edited and saved as a new version, tested, and published once the
 *  operator confirms the saved text. */
export function PromptVersionEditor({
  toolId,
  openVersion,
  body,
  onBody,
  savedBody,
  busy,
  hasPassword,
  allowed,
  run,
  onSave,
  onPublish,
}: {
  toolId: string;
  openVersion: number;
  body: string;
  onBody: (body: string) => void;
  /** The text as last read or saved. */
  savedBody: string;
  busy: boolean;
  hasPassword: boolean;
  allowed: PromptActions;
  run: PromptRun;
  onSave: () => void;
  onPublish: () => void;
}) {
  const [publishConfirmed, setPublishConfirmed] = useState(false);
  // A new open version or saved body needs the publication box ticked again.
  useEffect(() => setPublishConfirmed(false), [openVersion, savedBody]);
  const bodySaved = body === savedBody;

  const publish = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!publishConfirmed || !bodySaved) return;
    onPublish();
  };

  const publishLocked = !allowed.publish;

  return (
    <>
      <label className="field">
        <span>{"第" + openVersion + "版正文（修改后保存为新版本）"}</span>
        <textarea
          className="prompt-maintenance-body"
          rows={16}
          spellCheck={false}
          autoComplete="off"
          disabled={busy}
          value={body}
          onChange={(event) => onBody(event.target.value)}
        />
      </label>
      <button type="button" className="button" disabled={!allowed.save} onClick={onSave}>
        保存新版本
      </button>
      {!bodySaved ? <p className="muted">正文有未保存的修改，请先保存新版本再发布。</p> : null}
      <PromptVersionTest
        key={toolId}
        openVersion={openVersion}
        bodySaved={bodySaved}
        busy={busy}
        hasPassword={hasPassword}
        run={run}
      />
      <form onSubmit={publish}>
        <label className="check-line">
          <input
            type="checkbox"
            required
            disabled={publishLocked}
            checked={publishConfirmed}
            onChange={(event) => setPublishConfirmed(event.target.checked)}
          />
          {"我已检查保存的第" + openVersion + "版，确认用于后续新任务"}
        </label>
        <button type="submit" className="button" disabled={publishLocked}>
          发布所选版本 / 回退到此版本
        </button>
      </form>
    </>
  );
}
