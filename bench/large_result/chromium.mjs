// The large-result scenario in headless Chromium against the built page and the fake service (HTTP).
// Usage: node bench/large_result/chromium.mjs <built page folder> [limit s]

import { processTree, pageBytes } from "../idle/processes.mjs";
import {
  ACCEPTED_CONSENT,
  launch_browser,
  SCRIPT_TOOL,
  serve,
  sign_in,
} from "../../web/tests/browser/support.js";
import { CASES, largeTask, loadAverage, measureCase } from "./measure.mjs";

const [dist, limitText = "120"] = process.argv.slice(2);
const service = await serve(dist);
const browser = await launch_browser();
// The largest Chromium process under this script: the renderer that runs the page.
function renderer() {
  const [, stat] = [...processTree(process.pid)]
    .filter(([pid]) => pid !== process.pid)
    .reduce((largest, entry) =>
      entry[1].rssPages > largest[1].rssPages ? entry : largest,
    );
  return { rssMiB: (stat.rssPages * pageBytes) / 1048576, ticks: stat.ticks };
}

try {
  for (const bench of CASES) {
    service.reset();
    const setAccount = async (fields) => {
      const reply = await fetch(service.origin + "/__fake/account", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ fields }),
      });
      return (await reply.json()).id;
    };
    // A member with current consent and a complete store profile, as the result tests have.
    const id = await setAccount({});
    await setAccount({
      consent: ACCEPTED_CONSENT,
      expires: Date.now() + 30 * 86_400_000,
      tasks: [{ ...largeTask(bench), profile_id: `profile-${id}` }],
      me: {
        modules: [SCRIPT_TOOL],
        profiles: [
          {
            id: `profile-${id}`,
            name: "老街花店",
            data: { industry: "花店", city: "成都", priceRange: "100元" },
          },
        ],
      },
    });
    const context = await browser.newContext({
      viewport: { width: 1180, height: 800 },
    });
    const page = await context.newPage();
    // A loaded machine may take long to show even the sign-in page.
    page.setDefaultTimeout(180_000);
    await page.goto(service.origin + "/login");
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    const load = loadAverage();
    const figures = await measureCase(
      {
        run: (fn, arg) => page.evaluate(fn, arg),
        pageProcess: renderer,
        polls: () =>
          service.requests.filter((request) => request.pathname === "/api/task")
            .length,
      },
      Number(limitText) * 1000,
    );
    console.log(JSON.stringify({ case: bench.name, load, ...figures }));
    await context.close();
  }
} finally {
  await browser.close();
  await service.close();
}
