// The reader's own modules, loaded through Vite as the page's worker has them, for the benches that
// run the reader in Node. `work` gets the modules at `paths` (under web/), in order; the server ends
// with it.

import { fileURLToPath } from "node:url";
import { createServer } from "../web/node_modules/vite/dist/node/index.js";

export async function with_reader_modules(paths, work) {
  const server = await createServer({
    root: fileURLToPath(new URL("../web/", import.meta.url)),
    configFile: false,
    logLevel: "error",
    server: { middlewareMode: true, hmr: false, ws: false },
    optimizeDeps: { noDiscovery: true },
  });
  try {
    const modules = [];
    for (const path of paths) modules.push(await server.ssrLoadModule(path));
    return await work(...modules);
  } finally {
    await server.close();
  }
}

/** The sizes asked on the command line (its numbers), or `fallback`. */
export const sizes_asked = (fallback) => {
  const asked = process.argv
    .slice(2)
    .filter((arg) => /^\d+$/.test(arg))
    .map(Number);
  return asked.length > 0 ? asked : fallback;
};

/** The names asked on the command line (what is not a number), or `fallback`. */
export const names_asked = (fallback) => {
  const asked = process.argv.slice(2).filter((arg) => !/^\d+$/.test(arg));
  return asked.length > 0 ? asked : fallback;
};
