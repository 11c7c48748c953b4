// One whole reading in this process: `node --expose-gc --trace-gc read_one.mjs <reader.mjs> <shape>
// <chars>` prints the text's characters, the reading's time, the heap before it (MiB), the most the
// resident memory grew while it read (against the text alone in memory before) and the heap the
// reading holds once made; the collector's lines between "reading" and "read" give the heap's
// sizes during the reading (measure.mjs reads them). The text is read twice and the second reading
// is the one weighed for what it holds: the first leaves behind what the engine keeps once it has
// run the reader on a text that long.

import { resourceUsage } from "node:process";
import { textOf } from "./texts.mjs";

const [readerPath, shape, charsText] = process.argv.slice(2);
const { read_whole, take_named_references } = await import(readerPath);
const MiB = 1 << 20;
const inMiB = (bytes) => Math.round((bytes / MiB) * 10) / 10;
const heap = () => {
  globalThis.gc();
  globalThis.gc();
  return process.memoryUsage().heapUsed;
};

// The reader's code compiled on a small text first, as the worker warms up.
take_named_references(new Map());
read_whole(textOf(shape, 20_000));
const text = textOf(shape, Number(charsText));
const heapBefore = heap();
const residentBefore = process.memoryUsage().rss;
console.log("reading");
const started = performance.now();
let reading = read_whole(text);
const ms = performance.now() - started;
console.log("read");
const peakResident = resourceUsage().maxRSS * 1024;
reading = null;
const before = heap();
reading = read_whole(text);
const held = heap() - before;
console.log(
  JSON.stringify({
    chars: text.length,
    blocks: reading.blocks.length,
    readMs: Math.round(ms),
    heapBeforeMiB: inMiB(heapBefore),
    peakMiB: inMiB(peakResident - residentBefore),
    heldMiB: inMiB(held),
  }),
);
