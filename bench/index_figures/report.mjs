// The index's figures as one table: each case's size, then each figure as the median of its rounds
// with the least and most, or "never within N s" for rounds where it never came; then the ratio of
// the index's times of the two texts of one shape.

import { median } from "../figures.mjs";
import { SAME_SHAPE } from "./fixture.mjs";
import { PLACES } from "./measure.mjs";

const thousands = (value) => value.toLocaleString("en");

function figure(values, limitS) {
  const known = values.filter((value) => value !== null);
  const never = values.length - known.length;
  const nothing = `never within ${limitS} s`;
  if (known.length === 0)
    return values.length > 1
      ? `${nothing} (${values.length} of ${values.length})`
      : nothing;
  const middle = `${median(known).toFixed(2)} s`;
  const range =
    known.length > 1
      ? ` (${Math.min(...known).toFixed(2)}-${Math.max(...known).toFixed(2)})`
      : "";
  return (
    middle +
    range +
    (never > 0 ? `, ${never} of ${values.length} ${nothing}` : "")
  );
}

// What the view held when the limit was out, in one round.
const seenText = ({ blocks, held, raw, wrong }) =>
  `in view: ${blocks} blocks, ${raw} raw, ${wrong} not as whole` +
  (held ? `, ${held} units not drawn` : "");

/** The table of `runs` (each { bench, size, figures }), in Markdown. */
export function table(runs, limitS, load) {
  const names = [...new Set(runs.map((run) => run.bench.name))];
  const lines = [
    `${load} (rounds per text: ${runs.length / names.length}; seconds from the opening)`,
    "",
    "| text | characters / UTF-8 | first screen | middle | end | chapter list shown / complete | index's own time | index steps, workers |",
    "|---|---|---|---|---|---|---|---|",
  ];
  const indexTimes = {};
  for (const name of names) {
    const mine = runs.filter((run) => run.bench.name === name);
    const { chars, bytes } = mine[0].size;
    const of = (pick) => mine.map((run) => pick(run.figures));
    const places = PLACES.map((place) => {
      const late = mine.find((run) => run.figures.places[place].seen)?.figures
        .places[place].seen;
      return (
        figure(
          of((f) => f.places[place].seconds),
          limitS,
        ) + (late ? ` (${seenText(late)})` : "")
      );
    });
    const chapters =
      mine[0].bench.chapters === undefined
        ? "no headings"
        : `${figure(
            of((f) => f.listedSeconds),
            limitS,
          )} / ${figure(
            of((f) => f.completeSeconds),
            limitS,
          )}`;
    const index = of((f) => f.index.seconds);
    indexTimes[name] = index.filter((value) => value !== null);
    const indexed = mine[0].bench.whole ? "read whole" : figure(index, limitS);
    const steps = of((f) => `${f.index.steps}, ${f.index.workers}`).join("; ");
    lines.push(
      `| ${name} | ${(chars / 1e6).toFixed(2)} M / ${(bytes / 2 ** 20).toFixed(2)} MiB (${thousands(chars)}) | ${places.join(" | ")} | ${chapters} | ${indexed} | ${steps} |`,
    );
  }
  const [large, small] = SAME_SHAPE.map((name) => indexTimes[name]);
  if (large?.length && small?.length)
    lines.push(
      "",
      `Index's own time, ${SAME_SHAPE[0]} / ${SAME_SHAPE[1]}: ${(median(large) / median(small)).toFixed(2)}`,
    );
  return lines.join("\n");
}
