// The page-wide print state: at most one print snapshot of a result at a time. While it exists the
// print styles show it alone, so a print or PDF of the page holds just the result.
import type { ReactNode } from "react";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import type { Components } from "react-markdown";
import { ACCOUNT_CLEARED_EVENT, SESSION_CLEARED_EVENT } from "../native/local_data";
import { SESSION_UNVERIFIED_EVENT } from "../native/native_fetch_adapter";
import { SESSION_EXPIRED_EVENT } from "../native/request_client";
import { end_print_job, hold_print_job, print_job_open } from "../shell";
import { AFTER_PRINT_MS, PRINT_PREPARE_MS } from "../ui/limits";
import { SafeMarkdown } from "../ui/markdown/SafeMarkdown";

export type PrintSnapshot = {
  /** Settles once the whole text is drawn (or the snapshot is let go of). */
  ready: Promise<void>;
  release(): void;
  invalidate(): void;
  isInvalidated(): boolean;
  invalidated: Promise<void>;
};

export type AfterPrintWaiter = { wait(): Promise<void>; close(): void };

const SNAPSHOT_ID = "result-print-snapshot";
const ACTIVE_CLASS = "result-print-active";
const TEXT_PRINT_BUSY = "另一份成果正在打印，请完成或取消后重试。";
const TEXT_PRINT_EMPTY = "这份成果的正文暂时无法读取，请重新打开成果后重试。";
const TEXT_PRINT_UNPREPARED = "打印窗口未能打开。";

// A session or account that ends takes its printout with it.
const INVALIDATING_EVENTS = [
  SESSION_EXPIRED_EVENT,
  SESSION_CLEARED_EVENT,
  SESSION_UNVERIFIED_EVENT,
  ACCOUNT_CLEARED_EVENT,
];

const FIELD_LABELS = [
  "类型",
  "标题",
  "开头",
  "目标人群",
  "内容要点",
  "目标秒数",
  "优先级",
  "理由",
  "分类数量",
  "待核对",
];

type HastNode = { type: string; value?: string; children?: HastNode[] };

function text_of(node: HastNode | undefined): string {
  if (!node) return "";
  if (node.type === "text") return node.value ?? "";
  return (node.children ?? []).map(text_of).join("");
}

function single_text(node: HastNode | undefined): string | undefined {
  const children = node?.children ?? [];
  return children.length === 1 && children[0].type === "text" ? (children[0].value ?? "") : undefined;
}

// Field labels of structured results keep their values on the same printed page.
const print_elements: Components = {
  a: ({ children }) => <span>{children}</span>,
  p: ({ node, children }) => {
    const text = single_text(node as HastNode | undefined);
    const label = text !== undefined && FIELD_LABELS.includes(text.trim());
    return <p className={label ? "result-print-field-label" : undefined}>{children}</p>;
  },
  li: ({ node, children }) => {
    const field_list = text_of(node as HastNode | undefined).trim() === "类型";
    return <li className={field_list ? "result-print-field-list-item" : undefined}>{children}</li>;
  },
};

// The whole text, drawn in turns so that the page answers while a long one is drawn.
function PrintSheet({ title, text, on_drawn }: { title: string; text: string; on_drawn: () => void }): ReactNode {
  return (
    <article className="result-print-sheet">
      <h1>{title}</h1>
      <SafeMarkdown text={text} className="result-print-body" elements={print_elements} on_drawn={on_drawn} />
    </article>
  );
}

export function create_print_snapshot(title: string, text: string): PrintSnapshot {
  if (print_job_open()) throw new Error(TEXT_PRINT_BUSY);
  if (text.trim() === "") throw new Error(TEXT_PRINT_EMPTY);

  const section = document.createElement("section");
  section.id = SNAPSHOT_ID;
  section.setAttribute("aria-hidden", "true");
  document.body.classList.add(ACTIVE_CLASS);
  document.body.appendChild(section);
  const take_out = () => {
    section.remove();
    document.body.classList.remove(ACTIVE_CLASS);
  };

  let root: Root;
  try {
    root = createRoot(section);
  } catch (failure) {
    take_out();
    throw failure;
  }

  let drawn = () => {};
  let prepare_limit: ReturnType<typeof setTimeout> | undefined;
  // A text that cannot be drawn whole in time is not printed half: the member hears of it.
  const ready = new Promise<void>((resolve, reject) => {
    drawn = () => {
      clearTimeout(prepare_limit);
      resolve();
    };
    prepare_limit = setTimeout(() => reject(new Error(TEXT_PRINT_UNPREPARED)), PRINT_PREPARE_MS);
  });
  let released = false;
  let invalid = false;
  let mark_invalidated = () => {};
  const invalidated = new Promise<void>((resolve) => {
    mark_invalidated = resolve;
  });
  const on_invalidating_event = () => snapshot.invalidate();
  const snapshot: PrintSnapshot = {
    ready,
    release() {
      if (released) return;
      released = true;
      drawn();
      for (const name of INVALIDATING_EVENTS) window.removeEventListener(name, on_invalidating_event);
      try {
        root.unmount();
      } finally {
        take_out();
        end_print_job(snapshot);
      }
    },
    invalidate() {
      if (invalid) return;
      invalid = true;
      mark_invalidated();
      snapshot.release();
    },
    isInvalidated: () => invalid,
    invalidated,
  };

  hold_print_job(snapshot);
  for (const name of INVALIDATING_EVENTS) window.addEventListener(name, on_invalidating_event);
  try {
    // In the document before any print request is sent.
    flushSync(() => root.render(<PrintSheet title={title} text={text} on_drawn={drawn} />));
  } catch (failure) {
    snapshot.release();
    throw failure;
  }
  return snapshot;
}

// Listens from the start, so an "afterprint" that comes before `wait` is not lost.
export function wait_for_after_print(): AfterPrintWaiter {
  let printed = false;
  let wake: (() => void) | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const on_after_print = () => {
    printed = true;
    wake?.();
  };
  window.addEventListener("afterprint", on_after_print, { once: true });
  return {
    wait: () =>
      new Promise<void>((resolve) => {
        if (printed) return resolve();
        wake = resolve;
        timer = setTimeout(resolve, AFTER_PRINT_MS);
      }),
    close() {
      window.removeEventListener("afterprint", on_after_print);
      clearTimeout(timer);
    },
  };
}
