// The time to cut one long line of flags (regional indicator pairs, two code units a letter), as a
// plain text is cut into runs on the page's thread (`plain_runs`) and as a Markdown text is cut into
// pieces (`markdown_block_bounds`). Usage: node bench/flag_cut/measure.mjs [code units ...]

import { sizes_asked, with_reader_modules } from "../reader_modules.mjs";

const flags = ["🇨🇳", "🇯🇵", "🇩🇪", "🇫🇷"];
const line = (units) =>
  Array.from({ length: units / 4 }, (_, i) => flags[i % flags.length]).join("");

const time = (cut, text) => {
  const start = performance.now();
  cut(text);
  return Math.round(performance.now() - start);
};

await with_reader_modules(
  ["/src/ui/plain_text/plain_runs.ts", "/src/ui/markdown/piece_cutter.ts"],
  ({ plain_runs }, { markdown_block_bounds }) => {
    for (const units of sizes_asked([10_000, 20_000, 40_000, 80_000])) {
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
  },
);
