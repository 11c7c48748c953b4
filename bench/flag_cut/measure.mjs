// The time to cut one long line of flags (regional indicator pairs, two code units a letter), as a
// plain text is cut into runs on the page's thread (`plain_runs`) and as a Markdown text is cut into
// pieces (`markdown_block_bounds`), with the reader's own modules loaded through Vite.
// Usage: node bench/flag_cut/measure.mjs [code units ...]

import { fileURLToPath } from "node:url";
import { createServer } from "../../web/node_modules/vite/dist/node/index.js";

const sizes = process.argv.slice(2).map(Number);
const web = fileURLToPath(new URL("../../web/", import.meta.url));
const server = await createServer({
  root: web,
  configFile: false,
  logLevel: "error",
  server: { middlewareMode: true, hmr: false, ws: false },
  optimizeDeps: { noDiscovery: true },
});
try {
  const { plain_runs } = await server.ssrLoadModule(
    "/src/ui/plain_text/plain_runs.ts",
  );
  const { markdown_block_bounds } = await server.ssrLoadModule(
    "/src/ui/markdown/piece_cutter.ts",
  );
  const flags = ["🇨🇳", "🇯🇵", "🇩🇪", "🇫🇷"];
  const line = (units) =>
    Array.from({ length: units / 4 }, (_, i) => flags[i % flags.length]).join(
      "",
    );
  const time = (cut, text) => {
    const start = performance.now();
    cut(text);
    return Math.round(performance.now() - start);
  };
  for (const units of sizes.length > 0
    ? sizes
    : [10_000, 20_000, 40_000, 80_000]) {
    const text = line(units);
    // One warm-up run, then the best of three.
    time(plain_runs, text);
    const runs = Math.min(...[0, 1, 2].map(() => time(plain_runs, text)));
    const pieces = Math.min(
      ...[0, 1, 2].map(() => time(markdown_block_bounds, text)),
    );
    console.log(
      JSON.stringify({
        units,
        plain_runs_ms: runs,
        markdown_block_bounds_ms: pieces,
      }),
    );
  }
} finally {
  await server.close();
}
