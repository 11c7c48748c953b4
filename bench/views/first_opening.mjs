// Where the opening of one view spends its time, in the real application against the fake
// service. Per press (the first opening, then again after the home): when the press's own task
// ended (the view rendered and committed, its effects run), when the first frame began and when it
// was drawn, when the page sent each command and when its answer reached the page's script, when
// the request reached the service, when the content was in the document and when a frame showed it
// (the frames seen between), and
// how much of the page that frame held (elements of the workspace, page height against the
// window's) against the page once its later frames are drawn too, and the marks a build of the
// page made with performance.mark from the press on (none in the committed page; a probe build adds
// them where it wants a time). With --perf, `perf record` of the web process runs across each press
// and the web process's main thread is split by library: from the press to the content in the
// document (script, the forced layouts in it; when a first frame with a loading status comes
// before the content: the press's task, the first frame, and from it to the content apart), and
// from there to the frame (style, layout, font matching, painting).
//
// Usage: xvfb-run -a dbus-run-session -- node bench/views/first_opening.mjs <role> <menu entry>
//        [rounds] [--perf <folder>]   (CORVALA_APP=<release test build>, as bench/views/run.sh sets)

import { setTimeout as sleep } from "node:timers/promises";
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { startService } from "../../tests/e2e/support/service.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import { installWorkspaceShows } from "./workspace_shows.mjs";
import {
  DEMO_ACCOUNT,
  update_account,
} from "../../tests/service/service_state.js";

const args = process.argv.slice(2);
const perfAt = args.indexOf("--perf");
const perfFolder = perfAt === -1 ? null : args.splice(perfAt, 2)[1];
const [role, label, roundsText = "3"] = args;
const homeLabel = "工作台";
const idleMs = 2000;
const pauseMs = 400;

/** The process under `root` (a descendant) whose name starts with `prefix`. */
function processUnder(root, prefix) {
  const processes = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      processes.set(Number(entry), {
        parent: Number(stat.slice(close + 2).split(" ")[1]),
        name: stat.slice(stat.indexOf("(") + 1, close),
      });
    } catch {
      // gone meanwhile
    }
  }
  const under = (pid) => {
    for (
      let at = processes.get(pid)?.parent;
      at;
      at = processes.get(at)?.parent
    )
      if (at === root) return true;
    return false;
  };
  const found = [...processes].find(
    ([pid, { name }]) => name.startsWith(prefix) && under(pid),
  );
  if (!found) throw new Error(`no ${prefix} process`);
  return found[0];
}

/** Records, in the page, each command the bridge posts and when its answer comes back. */
function installPageProbe() {
  const probe = { sent: [] };
  window.__probe = probe;
  // The workspace's elements and the height of the page's scrolled part, laid out as they are now.
  window.__pageShape = () => ({
    elements: document.querySelectorAll("main.workspace *").length,
    height: document.querySelector(".main-shell").scrollHeight,
    window: window.innerHeight,
  });
  const prototype = Object.getPrototypeOf(
    window.webkit.messageHandlers.corvala,
  );
  const post = prototype.postMessage;
  prototype.postMessage = function (message) {
    const body = JSON.parse(message.slice(message.indexOf("{")));
    const record = {
      command: body.cmd,
      path: body.args?.path ?? "",
      sent: performance.now(),
    };
    probe.sent.push(record);
    return post.call(this, message).then((answer) => {
      record.answered = performance.now();
      return answer;
    });
  };
  return performance.timeOrigin;
}

/** Presses `label`; answers { start, pressDone, firstDrawn, inDocument, shown, frames, shape } in
 *  the page's clock, the shape being the page's in the frame that shows the view. "Shown" is
 *  views.mjs's test: the entry is current, a place of the workspace has text, no "正在读取" status. */
function press(app, label) {
  return app.executeAsync((label, done) => {
    const entry = [...document.querySelectorAll("#cv-full-nav button")].find(
      (button) => button.getAttribute("aria-label") === label,
    );
    const shown = (text) => window.__workspaceShows(entry, text);
    window.__probe.sent.length = 0;
    // Marks a build of the page may make (performance.mark) are reported from the press on.
    performance.clearMarks();
    const frames = [];
    let inDocument;
    // textContent forces no layout, so watching the document moves no work from where it falls.
    const watcher = new MutationObserver(() => {
      if (inDocument === undefined && shown("textContent"))
        inDocument = performance.now();
    });
    watcher.observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
    });
    const start = performance.now();
    // React renders and commits a press's update, and runs its effects, before the click returns.
    entry.click();
    const pressDone = performance.now();
    let firstDrawn;
    const frame = () => {
      // A frame's callbacks run before it is drawn; a task they queue runs after it.
      if (frames.length === 0)
        setTimeout(() => {
          firstDrawn = performance.now();
        }, 0);
      frames.push(performance.now());
      if (shown("innerText")) {
        watcher.disconnect();
        done({
          start,
          pressDone,
          firstDrawn,
          inDocument,
          shown: performance.now(),
          frames,
          shape: window.__pageShape(),
        });
      } else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }, label);
}

/** Starts `perf record` of `pid` on the monotonic clock; answers the function that stops it. */
function perfAcross(pid, file) {
  const recorder = spawn(
    "perf",
    ["record", "-q", "-k", "CLOCK_MONOTONIC", "-p", String(pid), "-o", file],
    { stdio: "ignore" },
  );
  return async () => {
    recorder.kill("SIGINT");
    await new Promise((resolve) => recorder.on("exit", resolve));
  };
}

// The engine paints with its own built-in library, so painting counts as "engine".
const LIBRARIES = [
  ["script", /javascriptcore|\[JIT\]|perf-\d+\.map/],
  ["engine", /webkit2gtk/],
  ["fontconfig", /fontconfig/],
  ["glyphs", /freetype|harfbuzz/],
  ["libc", /libc\.so/],
  ["kernel", /kernel/],
];

/** Milliseconds of the main thread's samples (4000 a second) by library in [from, to) seconds. */
function mainThreadSplit(file, pid, from, to) {
  const text = execFileSync(
    "perf",
    ["script", "-i", file, "--tid", String(pid), "-F", "time,ip,dso"],
    {
      encoding: "utf8",
      maxBuffer: 256 * 1024 * 1024,
      stdio: ["ignore", "pipe", "ignore"],
    },
  );
  const split = new Map();
  for (const line of text.split("\n")) {
    const match = line.match(/^\s*([\d.]+):\s+\S+\s+\((.*)\)/);
    if (!match || Number(match[1]) < from || Number(match[1]) >= to) continue;
    const name =
      LIBRARIES.find(([, pattern]) => pattern.test(match[2]))?.[0] ?? "other";
    split.set(name, (split.get(name) ?? 0) + 0.25);
  }
  return [...split]
    .sort((a, b) => b[1] - a[1])
    .map(([name, ms]) => `${name} ${ms.toFixed(0)}`)
    .join(", ");
}

const f = (ms) => (ms === undefined ? "   -" : ms.toFixed(0).padStart(4));
// Node's monotonic clock minus the wall clock, in ms: turns the page's times into perf's.
const monotonicOffset = () =>
  Number(process.hrtime.bigint()) / 1e6 - Date.now();

function report(pass, times, whole, sent, marks, arrivals, origin, perf) {
  // A time the page did not take (a first frame that showed the view at once) comes back as null.
  const at = (ms) => (typeof ms === "number" ? ms - times.start : undefined);
  const shape = ({ elements, height, window }) =>
    `${elements} elements, ${height} px high in a ${window} px window`;
  console.log(
    `${role} ${label} ${pass}: in the document at ${f(at(times.inDocument))} ms, shown at ${f(at(times.shown))} ms; ` +
      `frames at ${times.frames.map((time) => f(at(time)).trim()).join(" ")}`,
  );
  console.log(
    `  press handled by ${f(at(times.pressDone))} ms; first frame from ${f(at(times.frames[0]))} ms, drawn by ${f(at(times.firstDrawn))} ms`,
  );
  console.log(
    `  that frame: ${shape(times.shape)}; the whole page: ${shape(whole)}`,
  );
  for (const record of sent) {
    const arrival = arrivals.find(
      (entry) =>
        entry.path === record.path && entry.time - origin >= record.sent - 2,
    );
    console.log(
      `  ${record.command} ${record.path}: sent ${f(at(record.sent))}, at the service ` +
        `${f(arrival && at(arrival.time - origin))}, answer in the page ${f(at(record.answered))}`,
    );
  }
  if (marks.length > 0)
    console.log(
      `  marks: ${marks.map(({ name, time }) => `${name} ${f(at(time)).trim()}`).join(", ")}`,
    );
  if (perf) {
    const seconds = (ms) => (origin + ms + monotonicOffset()) / 1000;
    const inDocument = times.inDocument ?? times.shown;
    // A first frame drawn before the content is in the document (a loading status) is its own
    // stretch, split from the press's task before it and the wait for the content after it.
    const stretches =
      typeof times.firstDrawn === "number" && times.firstDrawn < inDocument
        ? [
            ["press's task", times.start, times.pressDone],
            ["to the first frame", times.pressDone, times.frames[0]],
            ["first frame", times.frames[0], times.firstDrawn],
            ["first frame drawn to document", times.firstDrawn, inDocument],
          ]
        : [["press to document", times.start, inDocument]];
    for (const [name, from, to] of [
      ...stretches,
      ["document to frame", inDocument, times.shown],
    ])
      console.log(
        `  main thread, ${name} (ms): ${mainThreadSplit(perf.file, perf.pid, seconds(from), seconds(to))}`,
      );
  }
}

for (let round = 0; round < Number(roundsText); round += 1) {
  const service = await startService({ keepAliveMs: 10 * 60_000 });
  update_account(service.state, DEMO_ACCOUNT.phone, { role });
  const arrivals = [];
  service.listeners.add((entry) =>
    arrivals.push({ path: entry.path, time: entry.time }),
  );
  const secrets = await startSecretService();
  try {
    await withApp(
      async (app) => {
        await app.waitForPage();
        await signIn(app);
        await installWorkspaceShows(app);
        await sleep(idleMs);
        const origin = await app.execute(installPageProbe);
        const web = processUnder(app.pid, "WebKitWebProc");
        for (const [pass, target] of [
          ["first", label],
          ["home", homeLabel],
          ["again", label],
        ]) {
          const perf =
            perfFolder && pass !== "home"
              ? {
                  pid: web,
                  file: `${perfFolder}/${role}-${pass}-${round}.data`,
                }
              : null;
          const stop = perf && perfAcross(web, perf.file);
          if (stop) await sleep(300);
          arrivals.length = 0;
          const times = await press(app, target);
          await sleep(pauseMs);
          if (stop) await stop();
          const sent = await app.execute(() => window.__probe.sent);
          const marks = await app.execute(() =>
            performance
              .getEntriesByType("mark")
              .map(({ name, startTime }) => ({ name, time: startTime })),
          );
          const whole = await app.execute(() => window.__pageShape());
          if (pass !== "home")
            report(pass, times, whole, sent, marks, arrivals, origin, perf);
        }
      },
      { env: secrets.env },
    );
  } finally {
    secrets.stop();
    await service.close();
  }
}
