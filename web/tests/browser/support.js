// Shared set-up of the browser tests: the built page, the harness page built from the same
// sources, headless Chromium and the fake service in HTTP mode.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";
import { start_fake_service } from "../../../tests/service/server.js";

export const web_root = fileURLToPath(new URL("../../", import.meta.url));
export const page_dist = join(web_root, "dist");

const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

// The tests run against the page that `npm run build` made; they say so when it is missing.
export function require_built_page() {
  if (!existsSync(join(page_dist, "index.html"))) {
    throw new Error("web/dist is missing: run `npm run build` in web/ first");
  }
  return page_dist;
}

export async function build_harness() {
  const out_dir = mkdtempSync(join(tmpdir(), "corvala-harness-"));
  await build({
    configFile: false,
    logLevel: "error",
    root: fileURLToPath(new URL("./harness/", import.meta.url)),
    build: { outDir: out_dir, emptyOutDir: true },
  });
  return { dir: out_dir, remove: () => rmSync(out_dir, { recursive: true, force: true }) };
}

export async function launch_browser() {
  return chromium.launch({ executablePath: "/usr/bin/chromium", args: CHROMIUM_ARGS });
}

export async function serve(dist) {
  return start_fake_service({ protocol: "http", dist });
}

// A new page that fails the test on any script error.
export async function open_page(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(new Error(message.text()));
  });
  await page.goto(url);
  return { page, context, errors };
}
