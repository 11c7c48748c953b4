// @vitest-environment node
import type { Nodes } from "mdast";
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { gfm } from "micromark-extension-gfm";
import { describe, expect, it } from "vitest";
import { confine_direction_marks } from "./direction_marks";

// Named marks keep the table readable.
const LRE = "\u202a";
const RLE = "\u202b";
const PDF = "\u202c";
const LRO = "\u202d";
const RLO = "\u202e";
const LRI = "\u2066";
const RLI = "\u2067";
const FSI = "\u2068";
const PDI = "\u2069";

const MARK_NAMES: Record<string, string> = { LRE, RLE, PDF, LRO, RLO, LRI, RLI, FSI, PDI };
const named = (text: string) =>
  text.replace(/[\u202a-\u202e\u2066-\u2069]/g, (mark) => {
    const name = Object.keys(MARK_NAMES).find((key) => MARK_NAMES[key] === mark);
    return `<${name}>`;
  });

describe("confine_direction_marks", () => {
  it.each([
    ["an embedding left open", `${RLE}שלום`, `${RLE}שלום${PDF}`],
    [
      "every kind of embedding and override",
      `${LRE}a${RLE}b${LRO}c${RLO}d`,
      `${LRE}a${RLE}b${LRO}c${RLO}d${PDF}${PDF}${PDF}${PDF}`,
    ],
    ["every kind of isolate", `${LRI}a${RLI}b${FSI}c`, `${LRI}a${RLI}b${FSI}c${PDI}${PDI}${PDI}`],
    ["marks the line closes itself", `${RLE}a${PDF} ${RLI}b${PDI}\nc`, `${RLE}a${PDF} ${RLI}b${PDI}\nc`],
    ["an isolate around embeddings: one PDI closes them all", `${RLI}a${RLE}b${LRO}c`, `${RLI}a${RLE}b${LRO}c${PDI}`],
    [
      "embeddings outside isolates: PDIs first, then PDFs",
      `${RLE}a${LRI}b${RLE}c${RLI}d${LRE}e`,
      `${RLE}a${LRI}b${RLE}c${RLI}d${LRE}e${PDI}${PDI}${PDF}`,
    ],
    ["a PDF does not close past an isolate", `${RLE}a${RLI}b${PDF}c`, `${RLE}a${RLI}b${PDF}c${PDI}${PDF}`],
    [
      "a PDI closes the embeddings inside its isolate",
      `${RLE}a${RLI}b${RLO}c${PDI}d`,
      `${RLE}a${RLI}b${RLO}c${PDI}d${PDF}`,
    ],
    ["a PDI without an isolate closes nothing", `${RLE}a${PDI}b`, `${RLE}a${PDI}b${PDF}`],
    ["closers without openers are left as sent", `${PDF}a${PDI}\n${PDF}`, `${PDF}a${PDI}\n${PDF}`],
    ["a closer on the next line does not reach back", `${RLE}a\n${PDF}b`, `${RLE}a${PDF}\n${PDF}b`],
    [
      "each line ending",
      `${RLO}a\n${RLO}b\r\n${RLO}c\r${RLO}d`,
      `${RLO}a${PDF}\n${RLO}b${PDF}\r\n${RLO}c${PDF}\r${RLO}d${PDF}`,
    ],
    ["a blank line and text without marks between", `${RLI}a\n\nb\nc${LRE}`, `${RLI}a${PDI}\n\nb\nc${LRE}${PDF}`],
    ["a hard break's spaces stay at the line's end", `${RLE}a  \nb`, `${RLE}a${PDF}  \nb`],
    ["a hard break's backslash stays at the line's end", `${RLE}a\\\nb`, `${RLE}a${PDF}\\\nb`],
    [
      "a table row's last pipe stays at the line's end",
      `| ${RLE}a | b |\n|---|---|`,
      `| ${RLE}a | b${PDF} |\n|---|---|`,
    ],
    ["a heading's closing hashes stay at the line's end", `# ${RLE}a ##`, `# ${RLE}a${PDF} ##`],
    ["a closing underscore stays at the line's end", `_${RLE}a_\t`, `_${RLE}a${PDF}_\t`],
    ["closers go after the last mark, even before punctuation", `a ${RLE}.`, `a ${RLE}${PDF}.`],
    ["other punctuation and letters stay inside", `${RLE}שלום。`, `${RLE}שלום。${PDF}`],
    ["a named reference stays whole", `${FSI}a &amp;\n${RLI}b &copy;|`, `${FSI}a &amp;${PDI}\n${RLI}b &copy;${PDI}|`],
    ["a numeric reference stays whole", `${RLE}a &#38;; &#x26;`, `${RLE}a &#38;; &#x26;${PDF}`],
    ["a `;` after no reference goes after the closers", `${RLE}a &;`, `${RLE}a${PDF} &;`],
    [
      "more than the algorithm's 125 levels",
      `${RLE.repeat(200)}${RLI.repeat(10)}a\nb`,
      `${RLE.repeat(200)}${RLI.repeat(10)}a${PDI.repeat(10)}${PDF.repeat(200)}\nb`,
    ],
  ])("%s", (_, text, expected) => {
    expect(named(confine_direction_marks(text))).toBe(named(expected));
  });

  it.each([
    ["empty", ""],
    ["without marks", "第一行\n第二行\r\n| a | b |"],
    ["with every opener closed on its line", `${RLE}a${PDF}\n${LRI}b${PDI}`],
  ])("returns a text %s as it is", (_, text) => {
    expect(confine_direction_marks(text)).toBe(text);
  });

  it("keeps every character of the text, in order, the closers aside", () => {
    const text = `${RLO}abc\n`.repeat(1000) + `${RLI}x${RLE}`.repeat(500) + "\r\nend";
    const confined = confine_direction_marks(text);
    const withoutAdded = confined.replace(/\u202c(?=\u202c*\r?\n)|\u2069(?=[\u2069\u202c]*\r?\n)/g, "");
    expect(withoutAdded).toBe(text);
    expect(confined.split("\n").every((line) => confine_direction_marks(line) === line)).toBe(true);
  });

  // The node kinds the GFM reader finds, nested as it finds them.
  const shape = (node: Nodes): unknown => ("children" in node ? [node.type, node.children.map(shape)] : node.type);
  const read = (text: string) =>
    shape(fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] }));

  it.each([
    ["a hard break of spaces", `${RLE}a  \nb`],
    ["a hard break of a backslash", `${RLE}a\\\nb`],
    ["a table", `| ${RLE}a | ${RLI}b |\n|---|---|\n| ${RLO}c | d |`],
    ["a heading with closing hashes", `## ${RLE}a ##\nb`],
    ["emphasis closing at the line's end", `_${RLE}a_\n*${RLI}b*\n~~${RLO}c~~`],
    ["a link and a code span at the line's end", `[${RLE}a](https://example.com/)\n\`${RLI}b\``],
    ["a quote and list items", `> ${RLE}a\n> - ${RLI}b\n>   - ${RLO}c`],
  ])("reads %s as the same Markdown once confined", (_, text) => {
    expect(confine_direction_marks(text)).not.toBe(text);
    expect(read(confine_direction_marks(text))).toEqual(read(text));
  });
});
