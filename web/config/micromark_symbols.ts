// The reader names the Markdown parser's syntax numbers from micromark-util-symbol, as the parser's
// sources do; the parser's own builds write each as the value it stands for. A build does the same
// for ours: an object imported whole would come into every script that names one of its members.
import type { Plugin } from "vite";
import * as symbols from "micromark-util-symbol";

const TABLES: Readonly<Record<string, Readonly<Record<string, unknown>>>> = symbols;
const IMPORTS = /import\s*\{([^}]*)\}\s*from\s*["']micromark-util-symbol["'];?/g;
const MODULE = /["']micromark-util-symbol["']/;

/** `code` with every member of micromark-util-symbol's tables that it imports written as its value,
 *  and the imports left out; throws where the module is imported other than by its tables' names, a
 *  table is used other than by a member's name, or a member is named that the table lacks. */
export function with_symbols_inlined(code: string, id: string): string {
  if (!MODULE.test(code)) return code;
  const names = [...code.matchAll(IMPORTS)].flatMap(([, list]) => list.split(",").map((part) => part.trim()));
  let inlined = code.replace(IMPORTS, "");
  // Imported whole (a namespace, or a name out of the module's own script) it would come in whole.
  if (MODULE.test(inlined)) throw new Error(`${id}: micromark-util-symbol is imported other than by its tables' names`);
  for (const name of names) {
    const table = TABLES[name];
    if (!table) throw new Error(`${id}: micromark-util-symbol has no table ${name}`);
    inlined = inlined.replace(new RegExp(`(?<![\\w$.])${name}\\.(\\w+)\\b`, "g"), (_, member: string) => {
      if (!(member in table)) throw new Error(`${id}: micromark-util-symbol's ${name} has no ${member}`);
      return JSON.stringify(table[member]);
    });
    if (new RegExp(`(?<![\\w$.])${name}(?![\\w$])`).test(inlined)) throw new Error(`${id}: ${name} is used whole`);
  }
  return inlined;
}

/** Writes micromark-util-symbol's members as their values in the built scripts. */
export function micromark_symbols_inlined(): Plugin {
  return {
    name: "corvala:micromark-symbols-inlined",
    apply: "build",
    transform(code, id) {
      if (id.includes("/node_modules/")) return null;
      const inlined = with_symbols_inlined(code, id);
      // Only the members' names change, on the lines they stand on: the mappings hold.
      return inlined === code ? null : { code: inlined, map: null };
    },
  };
}
