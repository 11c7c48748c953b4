// A private D-Bus session, an unlocked Secret Service on it, and a look into what the application
// stored there.
//
//   const bus = await startBus();                        // a bus without a Secret Service
//   const secrets = await startSecretService();          // a bus with one, and a data folder
//   await withApp(body, { env: secrets.env });
//   const targets = await storedTargets(secrets.busAddress);   // the "target" of every item
//   secrets.stop(); bus.stop();

import { execFile, spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { withTimeout } from "./app.js";

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The application attribute that every item of the application carries. */
export const secretApplication = "com.kavrin.corvala";

/** The application's identifier: its folder in the data folder. */
const applicationId = "com.kavrin.corvala.stagetest";

/** The target of the login state kept for a device identifier at the service address `origin`. */
export function loginTarget(origin, deviceId) {
  const scope = createHash("sha256").update([origin, "windows", deviceId].join("\0")).digest("hex");
  return `${secretApplication}/session/${scope}`;
}

/** A folder under the temporary folder, and how to remove it. */
function scratch(name) {
  const dir = mkdtempSync(path.join(tmpdir(), `corvala-${name}-`));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

/**
 * A D-Bus session of its own that starts no service on demand, so whether a Secret Service exists is
 * up to the test (a session bus would start one that then waits for a password prompt).
 */
export async function startBus() {
  const dir = scratch("bus");
  const config = path.join(dir.dir, "session.conf");
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${dir.dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  const daemon = spawn("dbus-daemon", [`--config-file=${config}`, "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const address = await withTimeout(
    new Promise((resolve, reject) => {
      let text = "";
      daemon.stdout.on("data", (chunk) => {
        text += chunk;
        if (text.includes("\n")) resolve(text.trim());
      });
      daemon.on("exit", () => reject(new Error("dbus-daemon exited")));
    }),
    60_000,
    "a private D-Bus session",
  );
  return {
    address,
    stop: () => {
      daemon.kill("SIGKILL");
      dir.remove();
    },
  };
}

/** Whether a name on the bus at `busAddress` has an owner. */
export async function nameHasOwner(busAddress, name) {
  const { stdout } = await run(
    "dbus-send",
    [
      "--session",
      "--print-reply",
      "--dest=org.freedesktop.DBus",
      "/org/freedesktop/DBus",
      "org.freedesktop.DBus.NameHasOwner",
      `string:${name}`,
    ],
    { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: busAddress } },
  ).catch(() => ({ stdout: "" }));
  return stdout.includes("boolean true");
}

/** An unlocked gnome-keyring Secret Service on the bus, keeping its keyrings under `home`. */
async function startKeyring(busAddress, home) {
  const keyring = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: busAddress, HOME: home, XDG_DATA_HOME: home },
    stdio: ["pipe", "ignore", "ignore"],
  });
  keyring.stdin.end("\n");
  const deadline = Date.now() + 60_000;
  while (!(await nameHasOwner(busAddress, "org.freedesktop.secrets"))) {
    if (Date.now() > deadline) {
      keyring.kill("SIGKILL");
      throw new Error("the Secret Service did not appear");
    }
    await sleep(100);
  }
  return { stop: () => keyring.kill("SIGKILL") };
}

/**
 * A private bus with an unlocked Secret Service and a private data folder: what a signed-in run of
 * the application needs. `env` goes to withApp; `deviceId()` reads the identifier the application
 * prepared there; `stop` removes it all.
 */
export async function startSecretService() {
  const bus = await startBus();
  const home = scratch("keyring");
  const data = scratch("data");
  try {
    const keyring = await startKeyring(bus.address, home.dir);
    return {
      busAddress: bus.address,
      env: { DBUS_SESSION_BUS_ADDRESS: bus.address, XDG_DATA_HOME: data.dir },
      deviceId: () => readFileSync(path.join(data.dir, applicationId, "device-id"), "utf8").trim(),
      stop: () => {
        keyring.stop();
        bus.stop();
        home.remove();
        data.remove();
      },
    };
  } catch (error) {
    bus.stop();
    home.remove();
    data.remove();
    throw error;
  }
}

/** The "target" attribute of every item that the application keeps in the Secret Service. */
export async function storedTargets(busAddress) {
  const { stdout, stderr } = await withTimeout(
    run("secret-tool", ["search", "--all", "application", secretApplication], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: busAddress },
    }),
    60_000,
    "listing the Secret Service items",
  );
  // Depending on the version the attributes are printed on standard output or standard error.
  return [...`${stdout}\n${stderr}`.matchAll(/^attribute\.target = (.*)$/gm)].map((match) => match[1]).sort();
}
