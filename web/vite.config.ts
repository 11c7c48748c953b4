import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";
import { HANG_LIMIT_MS } from "../tests/service/hang_limit.js";
import { MICROMARK_ALIASES } from "./config/micromark_aliases";
import { micromark_symbols_inlined } from "./config/micromark_symbols";
import { react_production_modules } from "./config/react_modules";
import { web_path } from "./config/web_path";

// React is a CommonJS module, so every call into it compiled directly is written
// `(0,x.createElement)(…)` or `(0,x.useState)(…)`; through an ES module that re-exports its functions
// each is a call of a short local name, about 25 KB less script for the elements alone.
const REACT_BINDINGS = new Map([["react", web_path("src/react_bindings.ts")]]);
function react_as_es_modules(): Plugin {
  return {
    name: "corvala:react-as-es-modules",
    apply: "build",
    enforce: "pre",
    resolveId(source, importer) {
      const bindings = REACT_BINDINGS.get(source);
      if (bindings && importer !== bindings && !importer?.includes("/node_modules/")) return bindings;
    },
  };
}

// The page loads one script more, the areas' views, whose stylesheet is the page's own: nothing is
// preloaded with it, so Vite's preload helper (links for a chunk's dependencies, and the
// `vite:preloadError` event, which nothing here listens to) is only the call of the import.
const PRELOAD_HELPER = "\0vite/preload-helper.js";
function preload_as_plain_import(): Plugin {
  return {
    name: "corvala:preload-as-plain-import",
    apply: "build",
    enforce: "pre",
    resolveId: (source) => (source === PRELOAD_HELPER ? source : undefined),
    load: (id) => (id === PRELOAD_HELPER ? "export const __vitePreload = (load) => load();" : undefined),
  };
}

export default defineConfig({
  base: "/",
  plugins: [react_as_es_modules(), react_production_modules(), preload_as_plain_import(), micromark_symbols_inlined()],
  // Elements are compiled to `createElement(type, props, ...children)`: the automatic runtime's form
  // writes every element's children as a `children:` property, often in an array, about 24 KB of
  // script more and 1.5 KB more brotli. React makes the same element of either. Without the
  // development form's `__self` and `__source`, tests see no warning that the form is the older one.
  oxc: {
    jsx: { runtime: "classic", pragma: "jsx_element", pragmaFrag: "JsxFragment", development: false },
    jsxInject: 'import { createElement as jsx_element, Fragment as JsxFragment } from "react"',
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    // Two compress passes of Terser pack about 2.4 KB (brotli) tighter than the default minifier.
    // Inlining only functions of one plain statement leaves longer ones as calls, which brotli packs
    // tighter than their bodies copied (0.3 KB); the page runs in today's WebKitGTK and Chromium
    // only, so Vite's workarounds for Safari 10's loop scoping are not needed (0.3 KB).
    minify: "terser",
    terserOptions: { safari10: false, compress: { passes: 2, inline: 1 } },
    // The first script holds what the first screen needs; every area's views are one more file on
    // purpose (`app/area_views.ts`), as brotli packs one file far tighter than the same code split
    // in many. The budget is checked by bench/bundle/measure.sh, not by this warning.
    chunkSizeWarningLimit: 700,
    rollupOptions: {
      output: {
        entryFileNames: "assets/index-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
      },
    },
  },
  // The Markdown reader runs in a worker of its own (ui/markdown/reading.ts), one classic script
  // file minified like the page's. Some of the Markdown parser's own modules are taken from ours
  // there (`config/micromark_aliases.ts` says which and why).
  worker: {
    format: "iife",
    plugins: () => [
      micromark_symbols_inlined(),
      {
        name: "corvala:worker-micromark-aliases",
        enforce: "pre",
        resolveId: (source) => MICROMARK_ALIASES.get(source),
      },
      // The reader takes one plain function from react-markdown; React itself does nothing in the
      // worker, so its modules, loaded only for that package's own imports, are left out.
      {
        name: "corvala:worker-without-react",
        enforce: "pre",
        async resolveId(source, importer, options) {
          if (source !== "react" && source !== "react/jsx-runtime") return undefined;
          const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
          return resolved && { ...resolved, moduleSideEffects: false };
        },
      },
    ],
    // Its minified script keeps no annotations for a later minifier, as the page's scripts keep none.
    rollupOptions: {
      output: { entryFileNames: "assets/[name]-[hash].js", minify: true, comments: { legal: true, annotation: false } },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["src/test-setup.ts"],
    // The reader reads as in the page's worker, with the same stand-ins for the parser's modules.
    alias: Object.fromEntries(MICROMARK_ALIASES),
    server: { deps: { inline: [/[\\/]micromark/, /[\\/]mdast-util-from-markdown[\\/]/, /[\\/]mdast-util-gfm/] } },
    include: ["src/**/*.test.{ts,tsx}", "config/**/*.test.js"],
    // jsdom rendering, loading modules afresh and reading large texts are slow on a loaded machine:
    // the limits only end a hung test or hook.
    testTimeout: HANG_LIMIT_MS,
    hookTimeout: HANG_LIMIT_MS,
  },
});
