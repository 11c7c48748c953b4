// The page's save of an export, behind a stand-in of the application's command bridge. The stand-in
// does on the page's thread what the bridge script does (src/platform/host/command_bridge.cpp): the
// call becomes one message text, the key followed by {cmd, args} as JSON, posted out of the page. Here
// it goes to a worker standing in for the core, which reads the bytes back and answers their count,
// so a run also proves that every byte arrived.
import {
  HOST_API_OBJECT,
  HOST_PAGE_OBJECT,
} from "../../web/src/native/host_objects";
import { save_result_file } from "../../web/src/native/result_commands";

// A key as long as the bridge's (a random token of 32 bytes, base64url).
const key = "k".repeat(43);
const CORE = `onmessage = ({ data }) => {
  const { args } = JSON.parse(data.slice(${key.length}));
  const bytes = Array.isArray(args.bytes) ? args.bytes.length : atob(args.bytes).length;
  postMessage(bytes);
};`;
const core = new Worker(
  URL.createObjectURL(new Blob([CORE], { type: "text/javascript" })),
);
let received = 0;

const invoke = (cmd: string, args: Record<string, unknown> = {}) => {
  let message: string;
  try {
    message = key + JSON.stringify({ cmd, args });
  } catch (error) {
    return Promise.reject(
      error instanceof Error ? error : new Error(String(error)),
    );
  }
  return new Promise<boolean>((resolve) => {
    core.onmessage = ({ data }: MessageEvent<number>) => {
      received = data;
      resolve(true);
    };
    core.postMessage(message);
  });
};

const page = window as unknown as Record<string, unknown>;
page[HOST_PAGE_OBJECT] = {};
page[HOST_API_OBJECT] = { core: { invoke } };

// The longest task (PerformanceObserver "longtask": 50 ms or more) and the longest gap between
// frames while `file` is handed over, and the byte count the stand-in core read.
async function measure(file: Blob) {
  const tasks: number[] = [];
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) tasks.push(entry.duration);
  });
  observer.observe({ type: "longtask" });
  let longestGap = 0;
  let last = performance.now();
  let framing = true;
  const frame = (now: number) => {
    longestGap = Math.max(longestGap, now - last);
    last = now;
    if (framing) requestAnimationFrame(frame);
  };
  await new Promise((resolve) => requestAnimationFrame(resolve));
  last = performance.now();
  requestAnimationFrame(frame);
  const start = performance.now();
  const saved = await save_result_file(file, "docx");
  const handOver = performance.now() - start;
  // One more frame, so a stall at the end shows as a gap too.
  await new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(resolve)),
  );
  framing = false;
  observer.takeRecords().forEach((entry) => tasks.push(entry.duration));
  observer.disconnect();
  return {
    saved,
    received,
    handOver,
    longestTask: Math.max(0, ...tasks),
    longestGap,
  };
}

page.exportStall = { measure };
