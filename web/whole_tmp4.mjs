import { EditMap } from "micromark-util-edit-map";
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { gfm } from "micromark-extension-gfm";
EditMap.prototype.consume = function (events) {
  if (this.map.length === 0) return;
  this.map.sort((a, b) => a[0] - b[0]);
  const from = this.map[0][0];
  const tail = events.slice(from);
  events.length = from;
  let at = from;
  for (const [index, remove, add] of this.map) {
    for (; at < index; at++) events.push(tail[at - from]);
    for (const e of add) events.push(e);
    at = Math.max(at, index + remove);
  }
  for (; at - from < tail.length; at++) events.push(tail[at - from]);
  this.map.length = 0; this.index.clear();
};
function report(bytes){ let s=""; let i=0; while(s.length<bytes){ i++; s+=`## Section ${i}\n\nThis is a paragraph with **bold** and *em* and \`code\` and a [link](https://x.example/${i}).\nSecond line of the paragraph, with more words to read here.\n\n| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |\n\n- item one\n- item two\n  - nested\n\n> a quote line\n> more\n\n\`\`\`js\nconst x = ${i};\n\`\`\`\n\n`;} return s; }
for (const n of (process.argv[2]||"100000,200000,400000,1000000").split(",").map(Number)) {
const text = report(n);
const t0=performance.now();
const tree = fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] });
console.log(text.length, (performance.now()-t0).toFixed(0),"ms", (process.memoryUsage().heapUsed/1e6).toFixed(0),"MB");
}
