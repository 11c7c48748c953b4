import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { RequestFunction } from "../../native/request_client";
import { error_message } from "../../native/request_error";
import { ErrorAlert } from "../../ui/ErrorAlert";
import { is_cost_billing } from "../api/labels";
import type { CatalogSnapshot, ScopeRef, WorkflowScope } from "../api/records";
import { workflow_api } from "../api/workflow_api";
import { scope_key } from "../api/workflow_records";
import type { GuidedMemory } from "./guided_memory";
import { GuidedPageContext, type GuidedPage, type StepResultTask } from "./page_context";
import { ScopeSection } from "./ScopeSection";
import { StartViews } from "./StartViews";
import { usePageOperation } from "./use_page_operation";
import { useSubmittedTasks } from "./use_submitted_tasks";
import { useWorkflowPolling } from "./use_workflow_polling";
import { WorkflowView } from "./WorkflowView";

export interface GuidedWorkflowPageProps {
  request: RequestFunction;
  navigate: (path: string) => void;
  openBusinessProfile: () => void;
  accountId: string;
  memory: GuidedMemory;
  workflowId?: string;
  taskId?: string;
  initialCapability?: string;
  returnConversation?: string;
  resultBack?: { label: string; action: () => void };
  renderResultActions?: (task: StepResultTask) => ReactNode;
}

const TEXT_RECHECK_NOTE = "本次操作可能已经生效。请保留页面，通过原请求核对，不要新建另一份任务。";

function scroll_to_top() {
  window.scrollTo?.(0, 0);
  const shell = document.querySelector(".main-shell");
  if (shell) shell.scrollTop = 0;
}

/** The one page of the guided content mode: the capability home, one capability's form, or one
 *  workflow with its steps. */
export function GuidedWorkflowPage(props: GuidedWorkflowPageProps) {
  const { request, navigate, workflowId, taskId, returnConversation, resultBack } = props;
  const api = useMemo(() => workflow_api(request), [request]);
  const open = useRef(true);
  const isOpen = useCallback(() => open.current, []);
  const [catalog, setCatalog] = useState<CatalogSnapshot | null>(null);
  const [scope, setScopeState] = useState<WorkflowScope | null>(null);
  const scopeRef = useRef<WorkflowScope | null>(null);
  const catalogLoads = useRef(0);
  const [capability, setCapability] = useState<string | null>(null);
  const [profileOpen, setProfileOpen] = useState(false);
  // Choosing a capability closes the profile form.
  const chooseCapability = useCallback((id: string | null) => {
    setCapability(id);
    if (id !== null) setProfileOpen(false);
  }, []);

  const setScope = useCallback((next: WorkflowScope | null) => {
    scopeRef.current = next;
    setScopeState(next);
  }, []);

  const loadCatalog = useCallback(
    async (wanted?: ScopeRef) => {
      const noted = ++catalogLoads.current;
      const reply = await api.catalog(wanted);
      if (!open.current || noted !== catalogLoads.current) return;
      setCatalog(reply);
      const selected = reply.selectedScope;
      setScope(
        selected
          ? (reply.scopes.find((entry) => scope_key(entry) === scope_key(selected)) ?? null)
          : (reply.scopes[0] ?? null),
      );
    },
    [api, setScope],
  );

  const submitted = useSubmittedTasks(request, isOpen);
  const reloadTasks = submitted.reload;
  const operation = usePageOperation(isOpen, () => {
    reloadTasks();
    if (scopeRef.current) loadCatalog(scopeRef.current).catch(() => undefined);
  });
  const { setPageError } = operation;
  const polling = useWorkflowPolling(api, workflowId, taskId, setPageError);
  const locked = operation.pending || operation.unknown;

  // Opening: the catalogue and the submitted tasks; closing drops every late reply.
  useEffect(() => {
    open.current = true;
    loadCatalog().catch((failure) => setPageError(error_message(failure)));
    reloadTasks();
    return () => {
      open.current = false;
      catalogLoads.current += 1;
    };
  }, [loadCatalog, reloadTasks, setPageError]);

  // A shown workflow of another scope brings its own catalogue.
  const shownId = polling.workflow?.id;
  useEffect(() => {
    const shown = polling.workflow;
    if (!shown) return;
    const current = scopeRef.current;
    if (current && scope_key(current) === scope_key(shown)) return;
    loadCatalog({ profileId: shown.profileId, platformAccountId: shown.platformAccountId }).catch((failure) =>
      setPageError(error_message(failure)),
    );
    // Only a newly shown workflow id asks again; polls of the same one do not.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- keyed by the shown id alone
  }, [shownId]);

  useEffect(scroll_to_top, [capability, workflowId, taskId]);

  // While an outcome is unknown the web view asks before the page is reloaded or closed.
  useEffect(() => {
    if (!operation.unknown) return;
    const hold = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", hold);
    return () => window.removeEventListener("beforeunload", hold);
  }, [operation.unknown]);

  const resultMode = Boolean(workflowId || taskId);
  const mode = resultMode ? "result" : capability ? "tool" : "home";
  const page: GuidedPage = {
    api,
    navigate,
    openBusinessProfile: props.openBusinessProfile,
    accountId: props.accountId,
    memory: props.memory,
    catalog,
    scope,
    setScope,
    costBilling: is_cost_billing(catalog?.billingBasis),
    loadCatalog,
    run: operation.run,
    pending: operation.pending,
    unknown: operation.unknown,
    locked,
    setPageError,
    isOpen,
    submitted,
    workflow: polling.workflow,
    setWorkflow: polling.setWorkflow,
    invalidatePoll: polling.invalidate,
    clearPollError: polling.clearPollError,
    renderResultActions: props.renderResultActions,
  };

  const back = (() => {
    if (resultMode && taskId) {
      return { label: resultBack?.label ?? "返回我的成果", action: resultBack?.action ?? (() => navigate("/results")) };
    }
    if (resultMode && returnConversation) {
      return { label: "返回对话", action: () => navigate("/conversations/" + encodeURIComponent(returnConversation)) };
    }
    if (mode !== "home") {
      return {
        label: "返回全部能力",
        action: () => {
          setCapability(null);
          navigate("/prompt-r1");
        },
      };
    }
    return { label: "返回工作台", action: () => navigate("/home") };
  })();
  const backLocked = locked && !(resultMode && returnConversation);

  const heading = {
    result: ["我的成果", "按原任务进度继续阅读、核对与操作。"],
    tool: ["填写本次任务", "核对账号、任务方式和实际资料后再提交。"],
    home: ["全部能力", "选择业务模块，查看当前账号可以使用的内容任务。"],
  }[mode];

  return (
    <GuidedPageContext.Provider value={page}>
      <div className={`r1-corvala r1-page-${mode}`}>
        <button type="button" className="back r1-page-back" disabled={backLocked} onClick={back.action}>
          ← {back.label}
        </button>
        <div className="page-heading">
          <h1>{heading[0]}</h1>
          <p>{heading[1]}</p>
          {mode === "home" ? (
            <button type="button" className="button secondary" disabled={locked} onClick={() => navigate("/results")}>
              查看已有成果
            </button>
          ) : null}
        </div>
        <ErrorAlert text={operation.pageError} />
        {polling.pollError ? (
          <div className="r1-callout" role="alert">
            {polling.pollError} 已显示的状态为上次读取结果。
            <button type="button" className="text-button" onClick={polling.pollNow}>
              重新读取进度
            </button>
          </div>
        ) : null}
        {operation.unknown ? (
          <section className="r1-callout" role="status" aria-labelledby="r1-waiting-heading">
            <h2 id="r1-waiting-heading">正在等待原操作结果</h2>
            <p>{TEXT_RECHECK_NOTE}</p>
            <button
              type="button"
              className="button secondary"
              disabled={operation.pending}
              onClick={() => void operation.recheck()}
            >
              按原请求核对结果
            </button>
          </section>
        ) : null}
        {!catalog && !operation.pageError ? <p role="status">正在读取账号权限与资料…</p> : null}
        {catalog ? (
          <>
            <ScopeSection
              mode={mode}
              capability={capability}
              clearCapability={() => setCapability(null)}
              profileOpen={profileOpen}
              setProfileOpen={setProfileOpen}
            />
            {!catalog.library ? <p role="status">新内容服务尚未启用。已有成果仍可查看和导出。</p> : null}
            {!scope ? (
              <p className="r1-callout" role="status">
                当前没有已授权的门店与平台账号，请先核对账号范围。
              </p>
            ) : null}
            {resultMode ? (
              <WorkflowView />
            ) : (
              <StartViews
                capability={capability}
                setCapability={chooseCapability}
                initialCapability={props.initialCapability}
              />
            )}
            <details className="panel r1-support">
              <summary>资料与外部服务支持情况</summary>
              <p>
                平台规则：尚未配置正式规则库，当前仅作基础自检。竞品资料：支持手动补充真实材料。正式课程教材：尚未配置。
              </p>
              <p>链接本身不代表已读取正文。生成文字方案不表示已经发布、发送消息或完成平台操作。</p>
            </details>
          </>
        ) : null}
      </div>
    </GuidedPageContext.Provider>
  );
}
