// The fake service, one program for two uses: plain HTTP on loopback serving the built page
// and "/api" for browser-mode tests, and HTTPS with the test CA for the real application.
//
// In-process:   const service = await start_fake_service({ protocol: "https", certs: dir });
// As a process: node service/server.js [--https --certs DIR] [--port N] [--dist DIR]
//               prints one line "listening <origin>" once it accepts connections.
//
// Tests script replies (service.script or POST /__fake/script) and read every request with
// its body (service.requests or GET /__fake/requests); `await service.received(method, path)` waits
// until requests have reached it. `service.connections` holds the time of
// every connection accepted (after its TLS handshake over HTTPS), so a test sees reuse. A task
// seeded with `held: true` moves on only by service.take_step(id).
import { readFile, stat } from "node:fs/promises";
import { createServer as create_http_server } from "node:http";
import { createServer as create_https_server } from "node:https";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { find_route } from "./areas/index.js";
import { signed_in_session } from "./contract.js";
import { HANG_LIMIT_MS } from "./hang_limit.js";
import { update_account } from "./service_state.js";
import { create_service_state } from "./service_state.js";
import { find_task, take_step } from "./task_progress.js";

const CONTROL_PREFIX = "/__fake/";
const LARGEST_BODY_BYTES = 16 * 1024 * 1024;
const CONTENT_TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
};

function read_body(request) {
  return new Promise((done, fail) => {
    const chunks = [];
    let size = 0;
    request.on("data", (chunk) => {
      size += chunk.length;
      if (size > LARGEST_BODY_BYTES) {
        request.destroy();
        fail(new Error("request body too large"));
      } else {
        chunks.push(chunk);
      }
    });
    request.on("end", () => done(Buffer.concat(chunks).toString("utf8")));
    request.on("error", fail);
  });
}

function parse_json(text) {
  if (text === "") return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function send(response, { status, body, headers = {} }) {
  const raw = typeof body === "string" || Buffer.isBuffer(body);
  const payload = body === undefined ? "" : raw ? body : JSON.stringify(body);
  const content_type = raw ? "text/plain; charset=utf-8" : "application/json";
  response.writeHead(status, { "Content-Type": content_type, "Cache-Control": "no-store", ...headers });
  response.end(payload);
}

// The reply starts and breaks off: clients see a failed exchange and do not resend it, as they
// may for a connection that closes before any byte of a reply.
function drop_reply(response) {
  response.writeHead(200, { "Content-Type": "application/json", "Content-Length": "64" });
  response.write("{");
  setTimeout(() => response.destroy(), 20);
}

const delay = (ms) => new Promise((done) => setTimeout(done, ms));

// A scripted reply: matched by method and path (before "?"), used `times` times (default once).
// Fields: status, headers, body (an object is sent as JSON, a text as it stands), delayMs (wait
// before answering), until (in-process only: a promise the reply waits for, so that a test holds
// it until what it looks at has happened), drop ("before": break off the reply unanswered;
// "after": let the service carry the request out, then break off the reply, so its outcome is
// unknown to the caller).
function take_script(scripts, method, pathname) {
  const index = scripts.findIndex(
    (script) => (script.method ?? method) === method && script.path === pathname && script.times > 0,
  );
  if (index === -1) return undefined;
  const script = scripts[index];
  script.times -= 1;
  if (script.times === 0) scripts.splice(index, 1);
  return script;
}

async function serve_static(dist, pathname, response) {
  const root = resolve(dist);
  let file = normalize(join(root, decodeURIComponent(pathname)));
  if (file !== root && !file.startsWith(root + sep)) return send(response, { status: 404, body: "not found" });
  const found = await stat(file).catch(() => undefined);
  // Every address of the one-page interface is answered with its page.
  if (!found || found.isDirectory()) file = join(root, "index.html");
  const bytes = await readFile(file).catch(() => undefined);
  if (!bytes) return send(response, { status: 404, body: "not found" });
  response.writeHead(200, {
    "Content-Type": CONTENT_TYPES[extname(file)] ?? "application/octet-stream",
    "Cache-Control": "no-store",
  });
  response.end(bytes);
}

export async function start_fake_service({
  protocol = "http",
  host = "127.0.0.1",
  port = 0,
  dist,
  certs = process.env.CORVALA_TEST_CERTS,
  keepAliveMs,
} = {}) {
  let state = create_service_state();
  const requests = [];
  const connections = [];
  const scripts = [];

  const control = {
    "GET requests": () => ({ status: 200, body: requests }),
    "POST script": (body) => {
      service.script(body);
      return { status: 200, body: { ok: true } };
    },
    "POST reset": () => {
      service.reset();
      return { status: 200, body: { ok: true } };
    },
    "GET sms": () => ({ status: 200, body: state.sms_sent }),
    // Body { phone?, fields }: sets the account's fields (role, contentMode, billingBasis, ...);
    // the demo account when no phone is given.
    "POST account": (body) => {
      const account = update_account(state, body?.phone, body?.fields ?? {});
      return account ? { status: 200, body: { id: account.id } } : { status: 404, body: { error: "no such account" } };
    },
  };

  async function handle(request, response) {
    const url = new URL(request.url, "http://fake.invalid");
    const text = await read_body(request);

    if (url.pathname.startsWith(CONTROL_PREFIX)) {
      const action = control[`${request.method} ${url.pathname.slice(CONTROL_PREFIX.length)}`];
      return send(response, action ? action(parse_json(text)) : { status: 404, body: { error: "no such control" } });
    }
    if (!url.pathname.startsWith("/api/")) {
      // The test build maps the update host here too: a test offers an update by scripting the
      // manifest's path.
      const script = take_script(scripts, request.method, url.pathname);
      if (script?.status !== undefined) return send(response, script);
      if (dist && request.method === "GET") return serve_static(dist, url.pathname, response);
      return send(response, { status: 404, body: "not found" });
    }

    const entry = {
      method: request.method,
      path: url.pathname + url.search,
      pathname: url.pathname,
      headers: request.headers,
      body: parse_json(text),
      time: Date.now(),
    };
    requests.push(entry);
    heard(entry);

    const script = take_script(scripts, request.method, url.pathname);
    if (script?.delayMs) await delay(script.delayMs);
    if (script?.until) await script.until;
    if (script?.drop === "before") return drop_reply(response);

    const route = find_route(request.method, url.pathname);
    const session = signed_in_session(state, request.headers.cookie);
    const reply =
      script?.status !== undefined && script.drop !== "after"
        ? { status: script.status, body: script.body, headers: script.headers }
        : route
          ? route.handler({
              state,
              body: entry.body,
              session,
              request: entry,
              params: route.params,
              query: url.searchParams,
            })
          : { status: 404, body: { error: "接口不存在" } };
    if (script?.drop === "after") return drop_reply(response);
    entry.status = reply.status;
    heard(entry);
    send(response, reply);
  }

  // Every listener hears a request when it arrives and again when its reply is known.
  const heard = (entry) => {
    for (const listener of [...service.listeners]) listener(entry);
  };

  const listener = (request, response) =>
    handle(request, response).catch((error) => {
      if (!response.headersSent) send(response, { status: 500, body: { error: String(error) } });
    });

  let server;
  if (protocol === "https") {
    if (!certs) throw new Error("HTTPS needs the test certificates (certs or CORVALA_TEST_CERTS)");
    server = create_https_server(
      { cert: await readFile(join(certs, "server.pem")), key: await readFile(join(certs, "server.key")) },
      listener,
    );
  } else {
    server = create_http_server(listener);
  }
  server.on(protocol === "https" ? "secureConnection" : "connection", () => connections.push(Date.now()));
  // Node closes a connection idle for 5 s; a service that keeps connections open longer is asked for.
  if (keepAliveMs !== undefined) server.keepAliveTimeout = keepAliveMs;
  await new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, host, done);
  });
  const bound = server.address().port;

  const service = {
    origin: `${protocol}://${host}:${bound}`,
    port: bound,
    requests,
    connections,
    listeners: new Set(),
    get state() {
      return state;
    },
    script(reply) {
      if (typeof reply?.path !== "string") throw new Error("a scripted reply needs a path");
      scripts.push({ times: 1, ...reply });
    },
    reset() {
      stop_waiting("the fake service was reset");
      state = create_service_state();
      requests.length = 0;
      scripts.length = 0;
      connections.length = 0;
    },
    // The next scripted step of a task of any account, for a task seeded with `held: true`.
    take_step(task_id) {
      for (const account of state.accounts.values()) {
        const task = find_task(account, task_id);
        if (task) {
          if (!take_step(task)) throw new Error(`task ${task_id} has no step left`);
          return;
        }
      }
      throw new Error(`no task ${task_id}`);
    },
    // Resolves with the first recorded request that matches, waiting for it when needed.
    wait_for_request(match, timeout_ms) {
      return until(() => requests.find(match), "no matching request reached the fake service", timeout_ms);
    },
    // Resolves with the recorded requests of a method and path (query excluded) once at least
    // `count` of them have reached the service, or have been answered when `answered` is set.
    received(method, pathname, { count = 1, answered = false, timeout_ms } = {}) {
      const recorded = () => requests.filter((request) => request.method === method && request.pathname === pathname);
      const done = () => recorded().filter((request) => !answered || request.status !== undefined).length >= count;
      const what = `${count} ${method} ${pathname} ${answered ? "answered by" : "reaching"} the fake service`;
      return until(() => done() && recorded(), `fewer than ${what}`, timeout_ms);
    },
    close() {
      stop_waiting("the fake service was closed");
      server.closeAllConnections?.();
      return new Promise((done) => server.close(() => done()));
    },
  };
  // The waits of `until` still open: each one's stop ends it with a failure.
  const waits = new Set();
  // A wait outlives neither the service nor its state: what it waited for can no longer come.
  const stop_waiting = (why) => {
    for (const stop of [...waits]) stop(why);
  };
  // Resolves with what `holds()` gives once that is truthy, asked again whenever a request arrives
  // or is answered. The time limit only ends a test that would hang. Its timer keeps no process
  // alive, and a wait nobody awaits any more (its test has ended) fails unheard.
  function until(holds, failure, timeout_ms = HANG_LIMIT_MS) {
    const found = holds();
    if (found) return Promise.resolve(found);
    const waiting = new Promise((resolve, reject) => {
      const end = () => {
        clearTimeout(timer);
        service.listeners.delete(check);
        waits.delete(stop);
      };
      const stop = (why) => {
        end();
        reject(new Error(why === undefined ? failure : `${failure}: ${why}`));
      };
      const timer = setTimeout(stop, timeout_ms);
      timer.unref();
      const check = () => {
        const value = holds();
        if (!value) return;
        end();
        resolve(value);
      };
      service.listeners.add(check);
      waits.add(stop);
    });
    waiting.catch(() => {});
    return waiting;
  }
  return service;
}

function parse_arguments(argv) {
  const options = { protocol: "http" };
  for (let i = 0; i < argv.length; i += 1) {
    const name = argv[i];
    if (name === "--https") options.protocol = "https";
    else if (name === "--http") options.protocol = "http";
    else if (name === "--port") options.port = Number(argv[++i]);
    else if (name === "--host") options.host = argv[++i];
    else if (name === "--dist") options.dist = argv[++i];
    else if (name === "--certs") options.certs = argv[++i];
    else throw new Error(`unknown argument ${name}`);
  }
  return options;
}

if (process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  const options = parse_arguments(process.argv.slice(2));
  options.dist ??= fileURLToPath(new URL("../../web/dist", import.meta.url));
  const service = await start_fake_service(options);
  console.log(`listening ${service.origin}`);
  const stop = () => service.close().then(() => process.exit(0));
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}
