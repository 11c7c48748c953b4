// Drives the real application (the test build) through WebKitWebDriver.
//
//   import { withApp, runApp } from "./support/app.js";
//
//   const { exitCode } = await withApp(async (app) => {
//     await app.waitForPage();                      // the shell has loaded and its script has run
//     const title = await app.execute(() => document.title);
//     const answer = await app.invoke("native_app_version");   // { ok: value } or { error: text }
//     await app.call(app.driver.getCurrentUrl(), "read the address");  // any driver call, time-limited
//   });
//
//   const { code, stderr } = await runApp({ env: { ... } });  // the executable alone, without a driver
//
// Every driver call has its own time limit: an application that exits before the driver connects
// would otherwise leave session creation hanging. The driver runs in a process group of its own, and
// the whole group (driver, application, web processes) is killed when a run ends, so nothing is
// orphaned.

import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, chmodSync, existsSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";

const here = path.dirname(fileURLToPath(import.meta.url));

/** The test build of the executable: $CORVALA_APP, else build-test/corvala-native; an absolute path
 *  without "." or "..", as the system names a running executable. */
export const appBinary = path.resolve(process.env.CORVALA_APP ?? path.join(here, "../../../build-test/corvala-native"));

/** The web build that the executable embeds (the build folder's web-dist). */
export const webDist = path.join(path.dirname(appBinary), "web-dist");

/** The name the application reports to the driver, and its address. */
export const browserName = "Selvane";
export const appOrigin = "corvala://localhost";

// Ceilings that only end a hung run: a busy machine never meets them.
const limits = { session: 60_000, call: 60_000, exit: 60_000 };

/** Rejects when the promise takes longer than `ms`. */
export function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function waitForDriver(url, ms) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    try {
      const response = await fetch(`${url}/status`, { signal: AbortSignal.timeout(1000) });
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  throw new Error(`WebKitWebDriver did not start within ${ms} ms`);
}

/** A private home for one run, so no test touches the user's data or another run's. Without a fake
 *  service running, the application is sent to a free port where nothing answers. */
async function privateEnvironment(extra) {
  const home = mkdtempSync(path.join(tmpdir(), "corvala-e2e-"));
  const env = {
    CORVALA_TEST_SERVICE_PORT: String(await freePort()),
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_CACHE_HOME: path.join(home, "cache"),
    XDG_CONFIG_HOME: path.join(home, "config"),
    // GTK and WebKit keep allocations until exit; LeakSanitizer would report them and fail the exit code.
    ASAN_OPTIONS: "detect_leaks=0",
    // No accessibility bus unless a test brings its own (save_dialog.js): otherwise the application
    // would join whichever one an earlier run left named on the display.
    NO_AT_BRIDGE: "1",
    ...extra,
  };
  return { home, env };
}

function killGroup(child) {
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {
    // already gone
  }
}

function collectOutput(child) {
  const output = { stdout: "", stderr: "" };
  child.stdout.on("data", (chunk) => (output.stdout += chunk));
  child.stderr.on("data", (chunk) => (output.stderr += chunk));
  return output;
}

/**
 * Runs the executable without a driver until it exits (or the time limit kills it).
 * Resolves with { code, signal, stdout, stderr }.
 */
export async function runApp({ args = [], env = {}, timeoutMs = limits.exit } = {}) {
  const { home, env: environment } = await privateEnvironment(env);
  const child = spawn(appBinary, args, { env: environment, detached: true, stdio: ["ignore", "pipe", "pipe"] });
  const output = collectOutput(child);
  try {
    const [code, signal] = await withTimeout(
      new Promise((resolve) => child.on("exit", (c, s) => resolve([c, s]))),
      timeoutMs,
      "the application to exit",
    );
    return { code, signal, ...output };
  } finally {
    killGroup(child);
    rmSync(home, { recursive: true, force: true });
  }
}

/** The page-side helpers of one session. */
class AppSession {
  constructor(driver, pid) {
    this.driver = driver;
    /** The process the driver started (a shell that runs the application as its child). */
    this.pid = pid;
  }

  /** Any driver promise, with a time limit. */
  call(promise, what, ms = limits.call) {
    return withTimeout(promise, ms, what);
  }

  /** Runs a function (or script text) in the page and returns its result. */
  execute(script, ...args) {
    return this.call(this.driver.executeScript(script, ...args), "a page script");
  }

  /** Runs an asynchronous page script: its last argument is the callback that returns the result. */
  executeAsync(script, ...args) {
    return this.call(this.driver.executeAsyncScript(script, ...args), "an asynchronous page script");
  }

  /** Calls a command through the page's bridge: { ok: answer } or { error: failure text }. */
  invoke(command, args = {}) {
    return this.executeAsync(
      (command, args, done) => {
        // The driver hands a typed array over as a plain object: a reply's body goes as byte values.
        window.__CORVALA__.core.invoke(command, args).then(
          (answer) =>
            done({ ok: answer?.bytes instanceof Uint8Array ? { ...answer, bytes: Array.from(answer.bytes) } : answer }),
          (failure) =>
            done({
              error: failure instanceof Error ? failure.message : String(failure),
              isError: failure instanceof Error,
            }),
        );
      },
      command,
      args,
    );
  }

  /** Waits until the page has loaded and the interface's script has mounted into #root. */
  async waitForPage(ms = limits.call) {
    const deadline = Date.now() + ms;
    while (Date.now() < deadline) {
      const ready = await this.execute(
        () => document.readyState === "complete" && (document.getElementById("root")?.childElementCount ?? 0) > 0,
      );
      if (ready) return;
      await sleep(50);
    }
    throw new Error(`the page did not finish loading within ${ms} ms`);
  }
}

/**
 * Starts WebKitWebDriver, opens a session on the application and runs `body(app)`. Then ends the
 * session (the driver asks the window to close) and waits for the application to exit.
 * Resolves with { exitCode, stdout, stderr } of the application (and the driver).
 * Options: `env` (added to the application's environment), `binary` and `name` (another program that
 * the driver can drive, and the browser name it reports).
 */
export async function withApp(body, { env = {}, binary = appBinary, name = browserName } = {}) {
  if (!existsSync(binary)) throw new Error(`no application at ${binary}: build the test build first`);
  const { home, env: environment } = await privateEnvironment(env);
  // The driver starts the binary it is given; a wrapper records its process id and the exit code.
  const exitFile = path.join(home, "exit-code");
  const pidFile = path.join(home, "pid");
  const wrapper = path.join(home, "app.sh");
  writeFileSync(wrapper, `#!/bin/sh\necho $$ > "${pidFile}"\n"${binary}" "$@"\necho $? > "${exitFile}"\n`);
  chmodSync(wrapper, 0o755);

  const port = await freePort();
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: environment,
    detached: true,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const output = collectOutput(driverProcess);
  const url = `http://127.0.0.1:${port}`;
  try {
    await waitForDriver(url, limits.call);
    const capabilities = {
      browserName: name,
      "webkitgtk:browserOptions": { binary: wrapper, args: ["--automation"] },
    };
    // createSession answers at once; the session itself (the application started and connected) comes later.
    const driver = WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
    await withTimeout(driver.getSession(), limits.session, "creating the driver session");
    const session = new AppSession(driver, Number(readFileSync(pidFile, "utf8")));
    try {
      await session.call(driver.manage().setTimeouts({ script: limits.call }), "setting the script time limit");
      await body(session);
    } catch (error) {
      // A walk that fails because the application ended (a web process crash, say) shows why.
      const ended = existsSync(exitFile) ? readFileSync(exitFile, "utf8").trim() : "";
      if (ended)
        error.message += `\nthe application ended with status ${ended}; its log:\n${output.stderr.slice(-8_000)}`;
      throw error;
    } finally {
      await withTimeout(driver.quit(), limits.call, "ending the driver session").catch(() => {});
    }
    const deadline = Date.now() + limits.exit;
    while (!existsSync(exitFile) || readFileSync(exitFile, "utf8").trim() === "") {
      if (Date.now() > deadline) throw new Error(`the application did not exit within ${limits.exit} ms`);
      await sleep(50);
    }
    return { exitCode: Number(readFileSync(exitFile, "utf8").trim()), ...output };
  } finally {
    killGroup(driverProcess);
    rmSync(home, { recursive: true, force: true });
  }
}
