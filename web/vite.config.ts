import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

const source_path = (path: string) => decodeURIComponent(new URL(path, import.meta.url).pathname);
const JSX_RUNTIME = source_path("./src/react_jsx_runtime.ts");

// React's JSX runtime is a CommonJS module, so every element compiled against it directly is
// written `(0,x.jsx)(…)`; through an ES module that re-exports its functions each element is a call
// of a short local name, about 25 KB less script.
function jsx_runtime_module(): Plugin {
  return {
    name: "corvala:jsx-runtime-module",
    apply: "build",
    enforce: "pre",
    resolveId(source, importer) {
      if (source === "react/jsx-runtime" && importer !== JSX_RUNTIME) return JSX_RUNTIME;
    },
  };
}

export default defineConfig({
  base: "/",
  plugins: [jsx_runtime_module()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    // Two compress passes of Terser pack about 2.4 KB (brotli) tighter than the default minifier.
    minify: "terser",
    terserOptions: { compress: { passes: 2 } },
    // The interface is one script file on purpose: brotli packs one file far tighter than the same
    // code split in several. Its budget is checked by bench/bundle/measure.sh, not by this warning.
    chunkSizeWarningLimit: 1000,
    rollupOptions: {
      output: {
        entryFileNames: "assets/index-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // jsdom rendering is slow on a loaded machine; a real hang still fails.
    testTimeout: 20_000,
  },
});
