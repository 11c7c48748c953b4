// Builds the Markdown reader's whole reading (web/src/ui/markdown/whole_reading.ts) as one module
// for Node, with the plugins the page's worker is built with (web/vite.config.ts), so that it reads
// as the worker does. Usage: node bench/reading_memory/build.mjs <out folder>

import { fileURLToPath } from "node:url";
import {
  build,
  loadConfigFromFile,
} from "../../web/node_modules/vite/dist/node/index.js";

const [outDir] = process.argv.slice(2);
const web = fileURLToPath(new URL("../../web/", import.meta.url));
const { config } = await loadConfigFromFile(
  { command: "build", mode: "production" },
  `${web}vite.config.ts`,
);
const plugins = await config.worker.plugins();
await build({
  configFile: false,
  root: web,
  logLevel: "error",
  plugins,
  build: {
    outDir,
    emptyOutDir: true,
    minify: false,
    ssr: fileURLToPath(new URL("./reader_entry.ts", import.meta.url)),
    rollupOptions: { output: { format: "es", entryFileNames: "reader.mjs" } },
  },
  // Every package goes into the module: the worker's stand-ins replace some of their imports.
  ssr: { noExternal: true },
});
