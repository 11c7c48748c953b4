// The page's longest stall while a Word export's bytes are handed to the save command, in headless
// Chromium: the document of a result of 0.5, 1 and 2.8 MiB, as the fake service builds it, each
// handed over a few times after one warm-up; medians of the longest task and the longest frame gap.
// Usage: node bench/export_stall/measure.mjs <built module> [rounds]

import { readFileSync } from "node:fs";
import { launch_browser } from "../../web/tests/browser/support.js";
import { export_file } from "../../tests/service/areas/results.js";
import { resultText } from "../large_result/fixture.mjs";

const [module, roundsText = "5"] = process.argv.slice(2);
const rounds = Number(roundsText);
const ORIGIN = "http://export-stall.test";
const SIZES_MIB = [0.5, 1, 2.8];

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const documents = new Map(
  SIZES_MIB.map((mib) => [
    mib,
    export_file({ result: resultText(Math.round(mib * 1048576), 40) }, "docx"),
  ]),
);

const browser = await launch_browser();
try {
  const page = await browser.newPage();
  await page.route(`${ORIGIN}/**`, (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === "/") {
      return route.fulfill({
        contentType: "text/html",
        body: "<!doctype html><title>export</title>",
      });
    }
    if (path === "/bench.js") {
      return route.fulfill({
        contentType: "text/javascript",
        body: readFileSync(module),
      });
    }
    const document = documents.get(Number(path.slice("/document/".length)));
    return route.fulfill({
      contentType: "application/octet-stream",
      body: document,
    });
  });
  await page.goto(`${ORIGIN}/`);
  await page.addScriptTag({ url: `${ORIGIN}/bench.js` });
  for (const mib of SIZES_MIB) {
    const size = documents.get(mib).length;
    const runs = [];
    for (let round = 0; round <= rounds; round += 1) {
      const run = await page.evaluate(async (address) => {
        const file = await (await fetch(address)).blob();
        return window.exportStall.measure(file);
      }, `${ORIGIN}/document/${mib}`);
      if (!run.saved || run.received !== size) {
        throw new Error(`${mib} MiB: ${run.received} of ${size} bytes arrived`);
      }
      if (round > 0) runs.push(run);
    }
    const figure = (name) => median(runs.map((run) => run[name])).toFixed(0);
    console.log(
      `${mib} MiB result, document ${(size / 1048576).toFixed(2)} MiB: longest task ${figure("longestTask")} ms, ` +
        `longest frame gap ${figure("longestGap")} ms, hand-over ${figure("handOver")} ms (median of ${rounds})`,
    );
  }
} finally {
  await browser.close();
}
