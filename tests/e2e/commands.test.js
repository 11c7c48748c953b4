// The command surface in the real web view: answers of the inline commands, the device identity with
// and without a Secret Service, names that are not commands, the access decision, and the restart.

import assert from "node:assert/strict";
import { test } from "node:test";
import { appOrigin, withApp } from "./support/app.js";
import { startBus, startSecretService } from "./support/keyring.js";
import { askToLeave } from "./support/navigation.js";
import { killMarked, processMarker, processesWithMarker } from "./support/processes.js";
import { startService } from "./support/service.js";

const noDeviceText = "当前系统仅供编译检查，登录请使用 Windows 或安卓安装版";
const retiredBody = { code: "DEVICE_BINDING_RETIRED", error: "设备绑定与换绑恢复已停用，请使用手机号和密码登录。" };
const canonicalId = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

/** The device identity as the page sees it, with its members in the order they arrived. */
async function deviceAnswer(app) {
  return app.executeAsync((done) => {
    window.__CORVALA__.core.invoke("native_device", {}).then(
      (identity) => done({ ok: JSON.stringify(identity) }),
      (failure) => done({ error: failure.message }),
    );
  });
}

test("the inline commands, unknown names and the access decision through the real bridge", async () => {
  const bus = await startBus();
  try {
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        assert.deepEqual(await app.invoke("native_app_version"), { ok: "1.2.4" });
        assert.deepEqual(await app.invoke("native_update_progress"), {
          ok: { phase: "idle", downloadedBytes: 0, totalBytes: 0 },
        });

        // Without a Secret Service the identity cannot be prepared: the refusal, and the state
        // readers keep working in their restricted form.
        assert.deepEqual(await deviceAnswer(app), { error: noDeviceText });
        const retired = await app.invoke("native_register_recovery", {});
        assert.equal(retired.ok.status, 410);
        assert.deepEqual(JSON.parse(Buffer.from(retired.ok.bytes).toString("utf8")), retiredBody);

        // Names: exact and case-sensitive; anything else is not found, and plug-in names are refused.
        for (const name of ["native_Device", "native_device ", "native_devicex", "native_no_such_command"]) {
          assert.deepEqual(await app.invoke(name), { error: `command ${name} not found`, isError: true });
        }
        assert.deepEqual(await app.invoke("plugin:window|title"), {
          error: "command plugin:window|title not found",
          isError: true,
        });
        for (const name of ["plugin:fs|read_file", "plugin:window|close", "plugin:corvala-session|x"]) {
          assert.deepEqual(await app.invoke(name), { error: `Command ${name} not allowed by ACL`, isError: true });
        }

        // Arguments are read before anything else runs.
        const badPart = await app.invoke("native_save_file", { format: "txt", bytes: [1], part: -1 });
        assert.match(badPart.error, /^invalid args `part` for command `native_save_file`: /);

        // No page at another origin gets to call a command: the view does not leave the origin, and
        // the page that stays keeps its commands.
        for (const address of [
          "https://example.org/",
          "data:text/html,<p>x</p>",
          "about:blank",
          "file:///etc/hostname",
        ]) {
          const outcome = await askToLeave(app, address);
          assert.deepEqual(outcome, { href: `${appOrigin}/index.html`, unloading: false, version: "1.2.4" }, address);
        }
      },
      { env: { DBUS_SESSION_BUS_ADDRESS: bus.address } },
    );
    assert.equal(exitCode, 0);
  } finally {
    bus.stop();
  }
});

test("with a Secret Service the identity is prepared once and answered on every start", async () => {
  const secrets = await startSecretService();
  const { env } = secrets;
  try {
    const identities = [];
    for (let start = 0; start < 2; start++) {
      const { exitCode } = await withApp(
        async (app) => {
          await app.waitForPage();
          const answer = await deviceAnswer(app);
          assert.ok(answer.ok, answer.error);
          identities.push(answer.ok);
        },
        { env },
      );
      assert.equal(exitCode, 0);
    }
    const deviceId = secrets.deviceId();
    assert.match(deviceId, canonicalId);
    // Compact, `platform` first, the same identifier on both starts.
    assert.deepEqual(identities, Array(2).fill(`{"platform":"windows","deviceId":"${deviceId}"}`));
  } finally {
    secrets.stop();
  }
});

test("the restart starts the executable again with the same arguments and ends the first process", async () => {
  const marker = processMarker();
  const service = await startService();
  const secrets = await startSecretService();
  try {
    let first;
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        // A process asks the service for its status once, as its page starts.
        await service.received("GET", "/api/status", { answered: true });
        [first] = processesWithMarker(marker.text);
        // The call never settles: the process ends, perhaps before the driver hears back from this
        // script, and a new one loads the page afresh.
        await app
          .execute(() => {
            window.__CORVALA__.core.invoke("native_restart_after_repair", {});
          })
          .catch(() => {});
      },
      { env: { [marker.name]: marker.value, ...secrets.env } },
    );
    assert.equal(exitCode, 0);
    // It keeps running: its page has started and asked the service, and the first process is gone.
    await service.received("GET", "/api/status", { count: 2, answered: true });
    const running = processesWithMarker(marker.text);
    assert.equal(running.length, 1, "one process");
    assert.notEqual(running[0].pid, first.pid, "a new process");
    assert.deepEqual(first.args, ["--automation"]);
    assert.deepEqual(running[0].args, first.args);
  } finally {
    killMarked(marker.text);
    secrets.stop();
    await service.close();
  }
});
