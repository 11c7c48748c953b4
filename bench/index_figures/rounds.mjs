// The rounds of a run: every case once a round, the rounds one after another, so that a change in
// the machine's load falls on every case alike; each case's text made once.

import { loadAverage } from "../figures.mjs";
import { CASES } from "./fixture.mjs";
import { figuresTask } from "./measure.mjs";
import { table } from "./report.mjs";

const texts = new Map();
const textOf = (bench) => {
  if (!texts.has(bench.name)) texts.set(bench.name, bench.text());
  return texts.get(bench.name);
};

/** The completed task that holds the case's text. */
export const caseTask = (bench) => figuresTask(textOf(bench));

/** Runs `measure(bench)` for each case of each round, printing each run as it ends and the table at
 *  the end. */
export async function eachRound(rounds, limitS, measure) {
  const before = loadAverage();
  const runs = [];
  for (const bench of Array.from({ length: rounds }, () => CASES).flat()) {
    const text = textOf(bench);
    const size = { chars: text.length, bytes: Buffer.byteLength(text) };
    const load = loadAverage();
    const figures = await measure(bench);
    runs.push({ bench, size, figures });
    console.log(JSON.stringify({ case: bench.name, load, ...figures }));
  }
  console.log(
    `\n${table(runs, limitS, `load average ${before} at the start, ${loadAverage()} at the end`)}`,
  );
}
