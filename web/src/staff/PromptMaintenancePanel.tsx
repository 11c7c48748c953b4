import { useCallback, useRef, useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import {
  isBodyTooLarge,
  promptActions,
  readEventsPage,
  readOverview,
  readPublishReply,
  readSaveReply,
  readVersionsPage,
  readVersionText,
  TEXT_BODY_TOO_LARGE,
  withOlderEvents,
  withOlderVersions,
  type PromptOverview,
} from "./prompt_maintenance";
import { PromptCredentialsForm, type PromptTool } from "./PromptCredentialsForm";
import { PromptEventLog } from "./PromptEventLog";
import { PromptVersionEditor } from "./PromptVersionEditor";
import { PromptVersionList } from "./PromptVersionList";
import { useForgetWhenHidden } from "./useForgetWhenHidden";
import { usePromptAccess } from "./usePromptAccess";
import { usePromptRunner } from "./usePromptRunner";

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
  const access = usePromptAccess(request);
  const [toolId, setToolId] = useState(() => modules[0]?.id ?? "");
  const [password, setPassword] = useState("");
  const [overview, setOverview] = useState<PromptOverview | null>(null);
  const [openVersion, setOpenVersion] = useState<number | null>(null);
  const [body, setBody] = useState("");
  const [savedBody, setSavedBody] = useState("");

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

  useForgetWhenHidden(reset);

  if (access === "checking") return <p className="muted">正在核对专属维护权限…</p>;
  if (access === "no") {
    return (
      <section className="panel">
        <h2>提示词维护</h2>
        <p>当前账号未开通专属维护权限。该权限需在服务端单独绑定，不随技术或运营身份自动授予。</p>
      </section>
    );
  }

  const allowed = promptActions({
    busy,
    hasPassword: password !== "",
    openVersion: openVersion ?? 0,
    publishedVersion: overview?.publishedVersion ?? null,
    body,
    bodySaved: body === savedBody,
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
      setOverview((shown) => withOlderVersions(shown, page)),
    );

  const readOlderEvents = () =>
    void run("overview", { eventsBefore: overview?.nextEventsBefore }, readEventsPage, (page) =>
      setOverview((shown) => withOlderEvents(shown, page)),
    );

  const readVersion = (version: number) =>
    void run("read", { version }, readVersionText, (read) => {
      setBody(read.text);
      setSavedBody(read.text);
      setOpenVersion(read.version);
    });

  const startFirstVersion = () => {
    setOpenVersion(0);
    setBody("");
    setSavedBody("");
  };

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

  const publish = () =>
    void run(
      "publish",
      { version: openVersion, expectedGeneration: overview?.generation, confirmed: true },
      readPublishReply,
      (next) => {
        setOverview(next);
        runner.setStatus("发布状态已更新，后续新任务将使用该版本。");
      },
    );

  return (
    <section className="panel">
      <h2>专属提示词维护</h2>
      <p>仅维护已有工具。保存形成新版本，明确发布后才影响后续任务；原任务继续使用提交时的版本。</p>
      <p className="muted">
        此处保存与发布不调用AI。版本测试单独提交并按现有规则预留额度；保存或接口成功不代表内容质量通过。
      </p>
      <PromptCredentialsForm
        modules={modules}
        toolId={toolId}
        onTool={(next) => {
          // Changing the tool forgets the password and everything read with it.
          reset();
          setToolId(next);
        }}
        username={username}
        password={password}
        onPassword={setPassword}
        busy={busy}
        onSubmit={readList}
      />
      {overview ? (
        <>
          <PromptVersionList
            overview={overview}
            canRead={allowed.readVersion}
            onRead={readVersion}
            onReadOlder={readOlderVersions}
            onStartFirst={startFirstVersion}
          />
          <PromptEventLog overview={overview} canRead={allowed.readVersion} onReadOlder={readOlderEvents} />
          {openVersion !== null ? (
            <PromptVersionEditor
              toolId={toolId}
              openVersion={openVersion}
              body={body}
              onBody={setBody}
              savedBody={savedBody}
              busy={busy}
              hasPassword={password !== ""}
              allowed={allowed}
              run={run}
              onSave={saveVersion}
              onPublish={publish}
            />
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
