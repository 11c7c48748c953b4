// React's packages in the page's build. Each is a CommonJS module whose entry picks its production or
// development file at run time (React DOM's entries also check whether React's DevTools see a
// minified build); the build takes the production file at once. React DOM's modules read React, and
// the React DOM entry's internals, through `require`: a module taken whole that way keeps every one
// of its exports in the bundle, so each such `require` is given a module that re-exports only what
// React DOM reads off it, and the rest (the hooks and helpers the interface never calls, React DOM's
// preload functions) is left out: about 3 KB of script in the first one.
import type { Plugin } from "vite";
import { web_path } from "./web_path";

/** Package specifier -> its production file, as its entry picks it when `NODE_ENV` is "production". */
export const REACT_PRODUCTION_FILES: ReadonlyMap<string, string> = new Map([
  ["react", web_path("node_modules/react/cjs/react.production.js")],
  ["react-dom", web_path("node_modules/react-dom/cjs/react-dom.production.js")],
  ["react-dom/client", web_path("node_modules/react-dom/cjs/react-dom-client.production.js")],
  ["scheduler", web_path("node_modules/scheduler/cjs/scheduler.production.js")],
]);

/** Package React DOM's modules `require` -> the names they read off it (the test beside this file
 *  checks the list against the installed React DOM). */
export const REACT_DOM_READS: ReadonlyMap<string, readonly string[]> = new Map([
  ["react", ["__CLIENT_INTERNALS_DO_NOT_USE_OR_WARN_USERS_THEY_CANNOT_UPGRADE", "version"]],
  ["react-dom", ["__DOM_INTERNALS_DO_NOT_USE_OR_WARN_USERS_THEY_CANNOT_UPGRADE"]],
]);

const READS_ID = "\0react-dom-reads:";

/** The build's resolution of React's packages: production files, and React DOM's reads narrowed.
 *  Listed after `react_as_es_modules`, which gives the interface's own imports of React its bindings. */
export function react_production_modules(): Plugin {
  return {
    name: "corvala:react-production-modules",
    apply: "build",
    enforce: "pre",
    resolveId(source, importer) {
      if (importer?.includes("/node_modules/react-dom/") && REACT_DOM_READS.has(source)) return READS_ID + source;
      return REACT_PRODUCTION_FILES.get(source);
    },
    load(id) {
      if (!id.startsWith(READS_ID)) return undefined;
      const source = id.slice(READS_ID.length);
      return `export { ${REACT_DOM_READS.get(source)?.join(", ")} } from ${JSON.stringify(REACT_PRODUCTION_FILES.get(source))};`;
    },
  };
}
