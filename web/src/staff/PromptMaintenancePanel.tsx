import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { SingleSelect } from "../ui/SingleSelect";
import {
  eventLabel,
  isBodyTooLarge,
  maintenanceTime,
  promptActions,
  readEventsPage,
  readOverview,
  readPublishReply,
  readSaveReply,
  readVersionsPage,
  readVersionText,
  TEXT_BODY_TOO_LARGE,
  type PromptOverview,
} from "./prompt_maintenance";
import { PromptVersionTest } from "./PromptVersionTest";
import { usePromptRunner } from "./usePromptRunner";

export interface PromptTool {
  id: string;
  name?: unknown;
}

type Access = "checking" | "yes" | "no";

/** Prompt maintenance of the direct tools. The maintainer's password lives only in this panel's
 *  memory: it is forgotten on every reset, whenever the page is hidden, and with the panel. */
export function PromptMaintenancePanel({
  request,
  modules,
  username,
}: {
  request: RequestFunction;
  modules: readonly PromptTool[];
  username: string;
}) {
  const [access, setAccess] = useState<Access>("checking");
  const [toolId, setToolId] = useState(() => modules[0]?.id ?? "");
  const [password, setPassword] = useState("");
  const [overview, setOverview] = useState<PromptOverview | null>(null);
  const [openVersion, setOpenVersion] = useState<number | null>(null);
  const [body, setBody] = useState("");
  const [savedBody, setSavedBody] = useState("");
  const [publishConfirmed, setPublishConfirmed] = useState(false);

  // Read when a request is sent, so the runner never holds the password itself.
  const sent = useRef({ toolId, password });
  sent.current = { toolId, password };
  const credentials = useCallback(
    () => ({ moduleId: sent.current.toolId, currentPassword: sent.current.password }),
    [],
  );
  const runner = usePromptRunner(request, credentials);
  const { busy, run } = runner;
  const runnerReset = runner.reset;

  const reset = useCallback(() => {
    setPassword("");
    sent.current = { ...sent.current, password: "" };
    setOverview(null);
    setOpenVersion(null);
    setBody("");
    setSavedBody("");
    runnerReset();
  }, [runnerReset]);

  useEffect(() => {
    let current = true;
    request("/prompt-maintenance/access")
      .then((reply) => {
        const available = typeof reply === "object" && reply !== null && (reply as { available?: unknown }).available;
        if (current) setAccess(available === true ? "yes" : "no");
      })
      .catch(() => {
        if (current) setAccess("no");
      });
    return () => {
      current = false;
    };
  }, [request]);

  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState === "hidden") reset();
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      document.removeEventListener("visibilitychange", onVisibility);
      reset();
    };
  }, [reset]);

  // A new open version or saved body needs the publication box ticked again.
  useEffect(() => setPublishConfirmed(false), [openVersion, savedBody]);

  if (access === "checking") return <p className="muted">正在核对专属维护权限…</p>;
  if (access === "no") {
    return (
      <section className="panel">
        <h2>提示词维护</h2>
        <p>当前账号未开通专属维护权限。该权限需在服务端单独绑定，不随技术或运营身份自动授予。</p>
      </section>
    );
  }

  const bodySaved = body === savedBody;
  const allowed = promptActions({
    busy,
    hasPassword: password !== "",
    openVersion: openVersion ?? 0,
    publishedVersion: overview?.publishedVersion ?? null,
    body,
    bodySaved,
  });

  const readList = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    void run("overview", {}, readOverview, (next) => {
      setOverview(next);
      setOpenVersion(null);
      setBody("");
      setSavedBody("");
    });
  };

  const readOlderVersions = () =>
    void run("overview", { versionsBefore: overview?.nextVersionsBefore }, readVersionsPage, (page) =>
      setOverview(
        (shown) =>
          shown && {
            ...shown,
            versions: [...shown.versions, ...page.versions],
            nextVersionsBefore: page.nextVersionsBefore,
          },
      ),
    );

  const readOlderEvents = () =>
    void run("overview", { eventsBefore: overview?.nextEventsBefore }, readEventsPage, (page) =>
      setOverview(
        (shown) =>
          shown && { ...shown, events: [...shown.events, ...page.events], nextEventsBefore: page.nextEventsBefore },
      ),
    );

  const readVersion = (version: number) =>
    void run("read", { version }, readVersionText, (read) => {
      setBody(read.text);
      setSavedBody(read.text);
      setOpenVersion(read.version);
    });

  const saveVersion = () => {
    if (isBodyTooLarge(body)) {
      runner.setError(TEXT_BODY_TOO_LARGE);
      return;
    }
    const text = body;
    void run("save", { text, expectedVersion: overview?.latestVersion }, readSaveReply, (saved) => {
      setOpenVersion(saved.version);
      setSavedBody(text);
      setOverview(saved.overview);
      runner.setStatus("版本已保存；本次操作未切换发布版本。");
    });
  };

  const publish = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!publishConfirmed || !bodySaved) return;
    void run(
      "publish",
      { version: openVersion, expectedGeneration: overview?.generation, confirmed: true },
      readPublishReply,
      (next) => {
        setOverview(next);
        runner.setStatus("发布状态已更新，后续新任务将使用该版本。");
      },
    );
  };

  const publishLocked = !allowed.publish;

  return (
    <section className="panel">
      <h2>专属提示词维护</h2>
      <p>仅维护已有工具。保存形成新版本，明确发布后才影响后续任务；原任务继续使用提交时的版本。</p>
      <p className="muted">
        此处保存与发布不调用AI。版本测试单独提交并按现有规则预留额度；保存或接口成功不代表内容质量通过。
      </p>
      <form onSubmit={readList}>
        <fieldset className="recovery-fields" disabled={busy}>
          <div className="field">
            <span>工具</span>
            <SingleSelect
              value={toolId}
              aria-label="工具"
              onChange={(event) => {
                // Changing the tool forgets the password and everything read with it.
                reset();
                setToolId(event.target.value);
              }}
            >
              {modules.map((tool) => (
                <option key={tool.id} value={tool.id}>
                  {typeof tool.name === "string" ? tool.name : tool.id}
                </option>
              ))}
            </SingleSelect>
          </div>
          <input type="text" hidden readOnly autoComplete="username" value={username} aria-hidden="true" />
          <label className="field">
            <span>当前维护账号密码</span>
            <input
              type="password"
              autoComplete="current-password"
              required
              maxLength={128}
              value={password}
              onChange={(event) => setPassword(event.target.value)}
            />
          </label>
          <button type="submit" className="button">
            {busy ? "处理中…" : "读取版本列表"}
          </button>
        </fieldset>
      </form>
      {overview ? (
        <>
          <p>
            {"当前发布：" + (overview.publishedVersion ?? "尚未发布") + "；最新保存：" + overview.latestVersion + "。"}
          </p>
          <div className="prompt-version-list">
            {overview.versions.map((entry) => (
              <button
                key={entry.id}
                type="button"
                className="button secondary"
                disabled={!allowed.readVersion}
                onClick={() => readVersion(entry.version)}
              >
                {"读取第" + entry.version + "版" + (entry.version === overview.publishedVersion ? "（已发布）" : "")}
                <small>{maintenanceTime(entry.created) + " · " + (entry.author_name || "操作者未记录")}</small>
              </button>
            ))}
          </div>
          {overview.nextVersionsBefore !== undefined ? (
            <button type="button" className="text-button" disabled={!allowed.readVersion} onClick={readOlderVersions}>
              读取更早版本
            </button>
          ) : null}
          {overview.latestVersion === 0 ? (
            <button
              type="button"
              className="button secondary"
              onClick={() => {
                setOpenVersion(0);
                setBody("");
                setSavedBody("");
              }}
            >
              填写首版
            </button>
          ) : null}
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
              <button type="button" className="text-button" disabled={!allowed.readVersion} onClick={readOlderEvents}>
                读取更早操作记录
              </button>
            ) : null}
          </details>
          {openVersion !== null ? (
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
                  onChange={(event) => setBody(event.target.value)}
                />
              </label>
              <button type="button" className="button" disabled={!allowed.save} onClick={saveVersion}>
                保存新版本
              </button>
              {!bodySaved ? <p className="muted">正文有未保存的修改，请先保存新版本再发布。</p> : null}
              <PromptVersionTest
                key={toolId}
                openVersion={openVersion}
                bodySaved={bodySaved}
                busy={busy}
                hasPassword={password !== ""}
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
          ) : null}
        </>
      ) : null}
      {runner.error ? (
        <p className="error" role="alert">
          {runner.error}
        </p>
      ) : null}
      {runner.status ? <p role="status">{runner.status}</p> : null}
      <button type="button" className="text-button" onClick={reset}>
        隐藏正文并清除当前密码
      </button>
    </section>
  );
}
