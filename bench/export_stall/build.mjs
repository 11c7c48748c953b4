// Builds entry.ts, with the page's own modules it imports, as one classic script for the browser.
// Usage: node bench/export_stall/build.mjs <out folder>

import { fileURLToPath } from "node:url";
import { build } from "../../web/node_modules/vite/dist/node/index.js";

const [outDir] = process.argv.slice(2);
await build({
  configFile: false,
  root: fileURLToPath(new URL("./", import.meta.url)),
  logLevel: "error",
  build: {
    outDir,
    emptyOutDir: true,
    lib: {
      entry: fileURLToPath(new URL("./entry.ts", import.meta.url)),
      formats: ["iife"],
      name: "exportStallBench",
      fileName: () => "bench.js",
    },
  },
});
