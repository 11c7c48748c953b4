// @vitest-environment node
// The stand-ins hold only while the installed parser still imports what they stand in for, and takes
// from them no more than they export: an upgrade that moves or widens those imports fails here,
// before it silently changes the worker's reading alone.

import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { MICROMARK_ALIASES } from "./micromark_aliases.ts";

const NODE_MODULES = resolve(dirname(fileURLToPath(import.meta.url)), "../node_modules");

/** The packages the reader parses with. */
const PARSER_PACKAGES = ["micromark", "mdast-util-from-markdown", "micromark-extension-gfm", "mdast-util-gfm"];

/** Those packages and every package they depend on, in the installed tree. */
function installed_packages() {
  const found = new Set();
  const visit = (name) => {
    if (found.has(name) || MICROMARK_ALIASES.has(name)) return;
    const manifest = join(NODE_MODULES, name, "package.json");
    if (!existsSync(manifest)) return; // an optional dependency left out on this platform
    found.add(name);
    const { dependencies = {} } = JSON.parse(readFileSync(manifest, "utf8"));
    Object.keys(dependencies).forEach(visit);
  };
  PARSER_PACKAGES.forEach(visit);
  return [...found];
}

function script_files(folder) {
  return readdirSync(folder).flatMap((entry) => {
    const path = join(folder, entry);
    if (statSync(path).isDirectory()) return entry === "node_modules" ? [] : script_files(path);
    return /\.(m?js)$/.test(entry) ? [path] : [];
  });
}

/** What each script file takes from `specifier`: the names it imports or re-exports, "default" for
 *  its default export, "*" for the whole module or a use of it read no further. */
function imports_of(specifier) {
  const quoted = `['"]${specifier.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}['"]`;
  const mention = new RegExp(quoted, "g");
  const statement = new RegExp(`\\b(?:import|export)\\s*(\\{[^}]*\\}|\\w+)\\s*from\\s*${quoted}`, "g");
  const importers = new Map();
  for (const name of installed_packages()) {
    for (const file of script_files(join(NODE_MODULES, name))) {
      // A doc comment's `@import` names types, which take nothing at run time.
      const source = readFileSync(file, "utf8").replace(/@import\s*\{[^}]*\}\s*from\s*['"][^'"]*['"]/g, "");
      const read = [...source.matchAll(statement)].map(([, clause]) => clause);
      const names = read.flatMap((clause) =>
        clause.startsWith("{")
          ? clause
              .slice(1, -1)
              .split(",")
              .map((item) => item.trim().split(/\s+as\s+/)[0])
              .filter(Boolean)
          : ["default"],
      );
      const unread = (source.match(mention) ?? []).length - read.length;
      const taken = [...names, ...Array(unread).fill("*")];
      if (taken.length > 0) importers.set(file.slice(NODE_MODULES.length + 1), taken);
    }
  }
  return importers;
}

describe.each([...MICROMARK_ALIASES])("the stand-in for %s", (specifier, stand_in) => {
  const importers = imports_of(specifier);

  it("is imported by the installed parser", () => {
    expect([...importers.keys()]).not.toEqual([]);
  });

  it("exports everything the parser takes from it", async () => {
    const exported = Object.keys(await import(/* @vite-ignore */ stand_in));
    for (const [importer, taken] of importers) {
      expect({ importer, missing: taken.filter((name) => !exported.includes(name)) }).toEqual({
        importer,
        missing: [],
      });
    }
  });
});
