// @vitest-environment node
// React DOM is given only the names listed in `REACT_DOM_READS` of each package it requires: an
// upgrade of React DOM that reads one more, or takes such a package whole, fails here before the
// page's build hands it `undefined`.

import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { describe, expect, it } from "vitest";
import { REACT_DOM_READS, REACT_PRODUCTION_FILES } from "./react_modules.ts";

const require = createRequire(import.meta.url);
const REACT_DOM_FILES = ["react-dom", "react-dom/client"].map((entry) => REACT_PRODUCTION_FILES.get(entry));

/** The script `source` without its comments and text literals, where a name may stand as a word. */
const code_of = (source) =>
  source.replace(/\/\*[\s\S]*?\*\//g, "").replace(/"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'|\/\/[^\n]*/g, '""');

/** How the script `source` uses what it requires as `specifier`: the names read off it, and the
 *  count of its uses that read no name (the module passed on or kept whole). */
function reads_of(source, specifier) {
  const bindings = [...source.matchAll(new RegExp(`\\b(\\w+)\\s*=\\s*require\\(["']${specifier}["']\\)`, "g"))].map(
    ([, binding]) => binding,
  );
  const code = code_of(source);
  const names = new Set();
  let whole = 0;
  for (const binding of bindings) {
    for (const [, name] of code.matchAll(new RegExp(`(?<![\\w$.])${binding}\\b(?:\\.(\\w+))?`, "g"))) {
      if (name) names.add(name);
      else whole += 1;
    }
    whole -= 1; // the binding's own declaration
  }
  return { names: [...names].sort(), whole };
}

describe.each([...REACT_DOM_READS])("React DOM's reads of %s", (specifier, listed) => {
  const sources = REACT_DOM_FILES.map((file) => readFileSync(file, "utf8"));
  const exported = Object.keys(require(REACT_PRODUCTION_FILES.get(specifier)));

  it("are names the package exports", () => {
    expect(listed.filter((name) => !exported.includes(name))).toEqual([]);
  });

  it("are every exported name React DOM reads, and React DOM never takes the package whole", () => {
    const read = sources.map((source) => reads_of(source, specifier));
    expect(read.map(({ whole }) => whole)).toEqual(sources.map(() => 0));
    const names = new Set(read.flatMap((reads) => reads.names).filter((name) => exported.includes(name)));
    expect([...names].sort()).toEqual([...listed].sort());
  });
});

it("finds a read of a package and a use of it whole", () => {
  const source =
    'var R = require("react"), D = require("react-dom"); R.version; f(D); D.x; /* R */ R.useState("R", \'D\'); // D';
  expect(reads_of(source, "react")).toEqual({ names: ["useState", "version"], whole: 0 });
  expect(reads_of(source, "react-dom")).toEqual({ names: ["x"], whole: 1 });
});
