import { signInHeading } from "./support/sign_in_page.js";
import { waitForHeading, press, type, waitForElement } from "./support/page.js";
import { withApp } from "./support/app.js";
import { startSecretService } from "./support/keyring.js";
import { startService } from "./support/service.js";
import { DEMO_ACCOUNT } from "../service/service_state.js";
for (let i = 0; i < 3; i++) {
  const service = await startService();
  const secrets = await startSecretService();
  const t0 = Date.now();
  try {
  const r = await withApp(async (app) => {
    await app.waitForPage();
    const t1 = Date.now();
    try {
      await waitForHeading(app, signInHeading, 30000);
    } catch (e) {
      console.log("TIMEOUT", await app.execute(() => document.body.innerText.slice(0, 500)), JSON.stringify(service.requests.map(r => [r.path, r.status])));
      throw e;
    }
    const t2 = Date.now();
    await type(app, 'input[name="phone"]', DEMO_ACCOUNT.phone);
    await type(app, 'input[name="password"]', DEMO_ACCOUNT.password);
    await press(app, "登录");
    await waitForElement(app, ".app-shell .user strong", 60000);
    const t3 = Date.now();
    await press(app, "退出登录");
    await waitForHeading(app, signInHeading, 60000);
    const t4 = Date.now();
    console.log("page", t1 - t0, "heading", t2 - t1, "signin", t3 - t2, "signout", t4 - t3);
  }, { env: secrets.env });
  console.log("exit", r.exitCode);
  } catch (e) { console.log("ERR", String(e).slice(0, 300)); }
  finally { secrets.stop(); await service.close(); }
}
