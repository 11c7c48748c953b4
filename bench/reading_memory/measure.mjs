// The Markdown worker's memory for a whole reading, per million characters read: each text read in
// a Node process of its own with the collector at hand (--expose-gc), the reader built as the worker
// is (build.mjs). For each (read_one.mjs): the most the heap held after a full collection during
// the reading (what was alive then, from the collector's own lines: at least that much was alive
// at once) and the most the process's resident memory grew meanwhile, both over what was there
// before, and the heap the reading holds once made; in MiB per million characters. Usage:
//   node bench/reading_memory/measure.mjs <built reader folder>

import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { SIZES, SHAPES } from "./texts.mjs";

const [readerDir] = process.argv.slice(2);
const one = fileURLToPath(new URL("./read_one.mjs", import.meta.url));
const perMillion = (mib, chars) => Math.round((mib / chars) * 1e6 * 10) / 10;
// "Mark-Compact 412.3 (430.1) -> 300.2 (320.0) MB": the heap after a full collection.
const AFTER_FULL = /Mark-Compact .*?-> ([\d.]+) \(/;

for (const shape of Object.keys(SHAPES)) {
  for (const chars of SIZES) {
    const lines = execFileSync(
      process.execPath,
      [
        "--expose-gc",
        "--trace-gc",
        "--max-old-space-size=8192",
        one,
        `${readerDir}/reader.mjs`,
        shape,
        String(chars),
      ],
      { encoding: "utf8", maxBuffer: 64 << 20 },
    ).split("\n");
    const figures = JSON.parse(lines.findLast((line) => line.startsWith("{")));
    const during = lines.slice(lines.indexOf("reading"), lines.indexOf("read"));
    const live = Math.max(
      figures.heapBeforeMiB,
      ...during.map((line) => Number(AFTER_FULL.exec(line)?.[1] ?? 0)),
    );
    const liveMiB = Math.round((live - figures.heapBeforeMiB) * 10) / 10;
    console.log(
      JSON.stringify({
        shape,
        ...figures,
        liveMiB,
        liveMiBPerMillion: perMillion(liveMiB, figures.chars),
        peakMiBPerMillion: perMillion(figures.peakMiB, figures.chars),
        heldMiBPerMillion: perMillion(figures.heldMiB, figures.chars),
      }),
    );
  }
}
