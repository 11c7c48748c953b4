import { withApp } from "/work/main/tests/e2e/support/app.js";
import { startBus } from "/work/main/tests/e2e/support/keyring.js";
const bus = await startBus();
const r = await withApp(async (app) => {
  await app.waitForPage();
  const a = await app.invoke("native_restart_after_repair").catch((e) => ({ thrown: String(e) }));
  console.log("answer", JSON.stringify(a));
  await new Promise((r) => setTimeout(r, 3000));
}, { env: { DBUS_SESSION_BUS_ADDRESS: bus.address } }).catch((e) => ({ err: String(e) }));
console.log("exit", r.exitCode, r.err, (r.stderr || "").slice(-3000));
bus.stop();
