// @vitest-environment node
import type { Nodes, RootContent } from "mdast";
import { describe, expect, it } from "vitest";
import { LINE_END } from "../plain_text/line_ends";
import { read_blocks } from "./gfm_reader";
import {
  atx_heading,
  atx_line,
  closes,
  CONTAINER_MARKER,
  ends_containers_after_blank,
  HEADING_MARK,
  is_fence_mark,
  is_table_head,
  item_line,
  item_start,
  line_lead,
  LINK_DEFINITION_LINE,
  LIST_ITEM,
  MAY_OPEN_HTML,
  NOTE_DEFINITION,
  NOTE_START,
  only_lazy,
  opened_by,
  opens_short_html,
  OWN_BLOCK,
  setext_level,
  table_cells,
  table_row_goes_on,
  TABLE_DELIMITER,
  TABLE_ROW,
  TABLE_ROW_START,
  THEMATIC_BREAK,
} from "./markdown_syntax";

// Every case is written with "\n" and read with each line end the reader knows.
const LINE_ENDS = [
  ["LF", "\n"],
  ["CR", "\r"],
  ["CRLF", "\r\n"],
];
function with_line_ends<Row extends [string, ...unknown[]]>(rows: Row[]): Array<[string, ...Row]> {
  return rows.flatMap((row) =>
    LINE_ENDS.map(([name, end]) => [name, row[0].replaceAll("\n", end), ...row.slice(1)] as [string, ...Row]),
  );
}

const lines = (text: string) => text.split(LINE_END);
const line_end = (name: string) => LINE_ENDS.find(([kind]) => kind === name)![1];
const tree = (text: string): RootContent[] => read_blocks(text);
// The blocks of a tree, and of the quotes, lists and items in it.
const blocks = (nodes: readonly Nodes[]): Nodes[] =>
  nodes.flatMap((node) => [
    node,
    ...(node.type === "blockquote" || node.type === "list" || node.type === "listItem" ? blocks(node.children) : []),
  ]);

// What a text's first block is, as the line rules see its first lines.
function by_rules(text: string): string {
  const [line, next = ""] = lines(text);
  CONTAINER_MARKER.lastIndex = 0;
  let depth = 0;
  while (CONTAINER_MARKER.exec(line)) depth += 1;
  if (/^(?: {4}|\t)/.test(line)) return "indented code";
  if (/^[ \t]*>/.test(line)) return `quote, ${depth} deep`;
  if (THEMATIC_BREAK.test(line)) return "thematic break";
  if (LIST_ITEM.test(line)) return `list item, ${depth} deep`;
  const all = lines(text);
  const open = opened_by(line);
  if (typeof open === "string") {
    const end = all.findIndex((other, index) => index > 0 && closes(open, other));
    return `fenced code to line ${end === -1 ? all.length : end + 1}`;
  }
  if (open instanceof RegExp) return `html to line ${all.findIndex((other) => open.test(other)) + 1}`;
  if (opens_short_html(line)) return `html to line ${all.findIndex((other) => other.trim() === "")}`;
  if (NOTE_DEFINITION.test(line)) return "note definition";
  const heading = atx_heading(line);
  if (heading) return `heading ${heading.level}`;
  if (setext_level(next)) return `heading ${setext_level(next)}`;
  if (TABLE_ROW.test(line) && TABLE_DELIMITER.test(next)) return "table";
  return "paragraph";
}

// What the reader reads the text's first block as.
function by_reader(text: string): string {
  const [first] = tree(text);
  const depth = (node: Nodes): number => {
    const inner = "children" in node ? (node.children as RootContent[])[0] : undefined;
    const own = node.type === "blockquote" || node.type === "listItem" ? 1 : 0;
    return own + (inner ? depth(inner) : 0);
  };
  switch (first.type) {
    case "blockquote":
      return `quote, ${depth(first)} deep`;
    case "list":
      return `list item, ${depth(first)} deep`;
    case "code":
      return /^(?: {4}|\t)/.test(text) ? "indented code" : `fenced code to line ${first.position?.end.line}`;
    case "html":
      return `html to line ${first.position?.end.line}`;
    case "heading":
      return `heading ${first.depth}`;
    case "footnoteDefinition":
      return "note definition";
    default:
      return first.type === "thematicBreak" ? "thematic break" : first.type;
  }
}

// Lines whose kind the cutter, the limits and the quick scans decide without reading.
const LINES: Array<[string, string]> = [
  ["```\ncode\n```\nafter", "fenced code to line 3"],
  ["   ~~~js\ncode\n~~~~\nafter", "fenced code to line 3"],
  ["````\ncode\n```\nmore", "fenced code to line 4"],
  ["```\n# not a heading\n", "fenced code to line 3"],
  ["    ```\ncode", "indented code"],
  ["- item", "list item, 1 deep"],
  ["1. item", "list item, 1 deep"],
  ["12) item", "list item, 1 deep"],
  ["- 1. > deep", "list item, 3 deep"],
  ["> quote", "quote, 1 deep"],
  [">> > quote", "quote, 3 deep"],
  ["> - item", "quote, 2 deep"],
  ["* * *", "thematic break"],
  ["---", "thematic break"],
  ["# one", "heading 1"],
  ["### three ###", "heading 3"],
  ["title\n===", "heading 1"],
  ["title\n---", "heading 2"],
  ["<!--\n\nnote\n-->\n\nafter", "html to line 4"],
  ["<pre>\n\ncode\n</pre>\n\nafter", "html to line 4"],
  ["<div>\nblock\n\nafter", "html to line 2"],
  ["[^1]: note", "note definition"],
  ["| a | b |\n| - | :-: |\n| 1 | 2 |", "table"],
  ["a | b\n--|--", "table"],
  ["-item", "paragraph"],
  ["#tag", "paragraph"],
  ["1234567890. not a list", "paragraph"],
  ["| a |\n| b |", "paragraph"],
];

describe("the line rules of Markdown", () => {
  it.each(with_line_ends(LINES))("with %s, read %j as the reader reads it: %s", (_, text, kind) => {
    expect(by_reader(text)).toBe(kind);
    expect(by_rules(text)).toBe(kind);
  });
});

// Whether the reader makes the line before an underline a setext heading of it.
const underlined = (line: string, end: string) => {
  const [first] = tree(line + end + "===");
  return first.type === "heading" && first.position?.end.line === 2;
};

// Lines the quick scan takes as blocks of their own, ending a paragraph: no underline after them
// makes a heading. A line that begins with a pipe is taken for a table's row.
const OWN_BLOCKS: Array<[string, boolean]> = [
  ["> quote", true],
  ["   # heading", true],
  ["<div>", true],
  ["```", true],
  ["~~~ js", true],
  ["    code", true],
  ["\tcode", true],
  ["text", false],
  ["``", false],
];

// Where the quick look errs, toward a block of its own: the reader underlines these, and its
// heading comes with the index.
const TAKEN_FOR_OWN = ["#tag", "<3 words", "| a |"];

describe("the quick scan's blocks of their own", () => {
  it.each(with_line_ends(OWN_BLOCKS))("with %s, %j is a block of its own: %s", (_, line, own) => {
    expect(OWN_BLOCK.test(line) || TABLE_ROW_START.test(line)).toBe(own);
    expect(underlined(line, line_end(_))).toBe(!own);
  });

  it.each(TAKEN_FOR_OWN)("takes %j for a block of its own, which the reader underlines", (line) => {
    expect(OWN_BLOCK.test(line) || TABLE_ROW_START.test(line)).toBe(true);
    expect(underlined(line, "\n")).toBe(true);
  });
});

// List items' first lines: the item's indentation, content column, number and emptiness.
const ITEM_STARTS: Array<[string, { indent: number; column: number; number: number; bare: boolean }]> = [
  ["- a", { indent: 0, column: 2, number: 1, bare: false }],
  ["1. a", { indent: 0, column: 3, number: 1, bare: false }],
  ["  10) a", { indent: 2, column: 6, number: 10, bare: false }],
  ["-    a", { indent: 0, column: 5, number: 1, bare: false }],
  // Content a tab's width and more after the marker is indented code in the item.
  ["-     a", { indent: 0, column: 2, number: 1, bare: false }],
  ["-", { indent: 0, column: 2, number: 1, bare: true }],
  ["3.", { indent: 0, column: 3, number: 3, bare: true }],
];

describe("a list item's first line", () => {
  it.each(with_line_ends(ITEM_STARTS.map(([line, start]) => [line + "\nnext", start] as [string, typeof start])))(
    "with %s, %j begins the item the reader reads",
    (_, text, start) => {
      const [line] = lines(text);
      expect(item_start(line)).toMatchObject(start);
      const [list] = tree(text);
      expect(list.type).toBe("list");
      if (list.type !== "list") return;
      expect(list.start ?? 1).toBe(start.number);
      const [item] = list.children;
      expect(item.children.length === 0).toBe(start.bare);
      if (!start.bare) expect(item.children[0].position!.start.column - 1).toBe(start.column);
    },
  );

  it.each(
    with_line_ends([
      ["para\n3. a", true],
      ["para\n1. a", false],
      ["para\n- a", false],
    ] as Array<[string, boolean]>),
  )("with %s, %j: the item may not interrupt the paragraph: %s", (_, text, weak) => {
    expect(item_start(lines(text)[1])!.weak).toBe(weak);
    expect(tree(text).length === 1).toBe(weak);
  });

  it.each(["* * *", "    - a", "-a", "1234567890. a"])("%j begins no list item", (line) => {
    expect(item_start(line)).toBeNull();
    expect(tree(line)[0].type).not.toBe("list");
  });
});

// Lines that may open an HTML block, at the margin or in a quote or list item. A line the rule
// leaves out never does.
const HTML_OPENERS: Array<[string, boolean]> = [
  ["<div>", true],
  ["> <div>", true],
  ["- <div>", true],
  ["1. > <pre>", true],
  ["   <!-- note", true],
  ["a <b>", false],
  ["\\<div>", false],
  ["> a <b>", false],
];

describe("a line that may open HTML", () => {
  it.each(with_line_ends(HTML_OPENERS.map(([line, may]) => [line + "\nnext", may] as [string, boolean])))(
    "with %s, %j may open HTML: %s",
    (_, text, may) => {
      expect(MAY_OPEN_HTML.test(lines(text)[0])).toBe(may);
      const html = blocks(tree(text)).some((node) => node.type === "html");
      expect(html).toBe(may);
    },
  );
});

// After a blank line, a line that ends every block quote and list item before it; any other goes on
// with one of them.
const AFTER_BLANK: Array<[string, boolean]> = [
  ["b", true],
  ["> b", true],
  ["# b", true],
  ["<div>", true],
  ["  b", false],
  ["- b", false],
  ["\tb", false],
];

describe("a line after a blank line", () => {
  it.each(with_line_ends(AFTER_BLANK))("with %s, %j ends every container: %s", (_, line, ends) => {
    expect(ends_containers_after_blank(line)).toBe(ends);
    const end = line_end(_);
    expect(["- a", "> a"].every((container) => tree(container + end + end + line).length > 1)).toBe(ends);
  });
});

// A table's rows at the margin: its head (a pipe, not in a quote, no heading), its cells, and the
// lines that go on with it.
const HEADS: Array<[string, number]> = [
  ["| a | b |", 2],
  ["a|b|c", 3],
  ["| a \\| b |", 1],
  ["| `a|b` | c |", 3],
  ["\\| a | b |", 2],
];

const TABLE_LINES: Array<[string, boolean]> = [
  ["c|d", true],
  ["| c |", true],
  ["> c|d", false],
  ["# c|d", false],
  ["- c|d", false],
  ["<div>|", false],
  ["```|", false],
];

describe("a table's rows", () => {
  it.each(with_line_ends(HEADS.map(([head, cells]) => [head + "\n" + "|-".repeat(cells), cells] as [string, number])))(
    "with %s, %j has as many cells as the reader reads",
    (_, text, cells) => {
      const [head] = lines(text);
      expect(is_table_head(head)).toBe(true);
      expect(table_cells(head)).toBe(cells);
      const [table] = tree(text);
      expect(table.type === "table" ? table.children[0].children.length : 0).toBe(cells);
    },
  );

  it.each(["> a|b\n-|-", "# a|b\n-|-"])("%j is no table's head", (text) => {
    expect(is_table_head(lines(text)[0])).toBe(false);
    expect(tree(text)[0].type).not.toBe("table");
  });

  it.each(with_line_ends(TABLE_LINES.map(([line, on]) => ["a|b\n-|-\n" + line, on] as [string, boolean])))(
    "with %s, the last line of %j goes on with the table: %s",
    (_, text, on) => {
      expect(table_row_goes_on(lines(text)[2])).toBe(on);
      const [table] = tree(text);
      expect(table.type === "table" && table.children.length === 2).toBe(on);
    },
  );
});

// The text of a node as the reader reads it.
const text_of = (node: Nodes): string =>
  "value" in node ? node.value : "children" in node ? node.children.map(text_of).join("") : "";

// ATX heading lines of every level, at most three spaces in; none past the sixth level.
const ATX_LINES: Array<[string, { level: number; label: string } | null]> = [
  ["# 一", { level: 1, label: "一" }],
  ["   ## two ##", { level: 2, label: "two" }],
  ["#### four", { level: 4, label: "four" }],
  ["###### six\t###  ", { level: 6, label: "six" }],
  ["#", { level: 1, label: "" }],
  ["####### seven", null],
  ["#tag", null],
  ["    # code", null],
];

describe("an ATX heading's line", () => {
  it.each(with_line_ends(ATX_LINES.map(([line, heading]) => [line + "\nnext", heading] as [string, typeof heading])))(
    "with %s, %j is the heading the reader reads: %j",
    (_, text, heading) => {
      expect(atx_line(lines(text)[0])).toEqual(heading);
      const [first] = tree(text);
      const read = first.type === "heading" ? { level: first.depth, label: text_of(first) } : null;
      expect(read).toEqual(heading);
    },
  );
});

// Whether a line led by `lead` may open fenced code or be an ATX heading.
const fence_or_heading = (lead: number) => is_fence_mark(lead) || lead === HEADING_MARK;

// Lines by what leads them after at most three spaces: only a fence mark may open fenced code, only a
// number sign may begin an ATX heading.
const LEADS: Array<[string, boolean]> = [
  ["```\ncode\n```", true],
  ["   ~~~\ncode\n~~~", true],
  ["# one", true],
  ["   ### three", true],
  ["    ```\ncode", false],
  ["\t# code", false],
  ["- # item", false],
  ["text", false],
  ["", false],
];

describe("what leads a line", () => {
  it.each(with_line_ends(LEADS.map(([line, may]) => [line + "\nnext", may] as [string, boolean])))(
    "with %s, %j may open fenced code or be a heading: %s",
    (_, text, may) => {
      expect(fence_or_heading(line_lead(text, 0))).toBe(may);
      const [first] = tree(text);
      expect((first.type === "code" && !/^(?: {4}|\t)/.test(text)) || first.type === "heading").toBe(may);
    },
  );

  // Where the quick look errs, toward a fence or a heading: the reader reads a paragraph.
  it.each(["#tag", "``` a ` b", "~~ x"])(
    "takes %j for a fence or a heading, which the reader reads as a paragraph",
    (line) => {
      expect(fence_or_heading(line_lead(line, 0))).toBe(true);
      expect(tree(line)[0].type).toBe("paragraph");
    },
  );

  it("looks from where the line begins, not from the text's start", () => {
    expect(line_lead("text\n  ~~~", 5)).toBe("~".charCodeAt(0));
  });
});

// Lines taken for a link definition whole on one line, and lines that are not one, or not whole on
// it: the rule takes no line the reader reads otherwise.
const DEFINITION_LINES: Array<[string, boolean]> = [
  ["[a]: https://example.com/a", true],
  ['[甲 乙]: /x "题"', true],
  ["[a\\]b]: /x 'title'", true],
  ["[a]:/x", true],
  ["[^a]: 注", false],
  ["[]: /x", false],
  ["[ ]: /x", false],
  ["[a]:", false],
  ["[a]: /x y", false],
  ["[a]: /x 'open", false],
  ["[a] : /x", false],
  [" [a]: /x", false],
  ["[a]: <x y>", false],
];

describe("a link definition on one line", () => {
  it.each(with_line_ends(DEFINITION_LINES))("with %s, %j is one: %s", (name, line, whole) => {
    expect(LINK_DEFINITION_LINE.test(line)).toBe(whole);
    // Where a block begins, and after another definition, the reader reads it as one definition.
    const end = line_end(name);
    if (whole) {
      expect(tree(line).map((node) => node.type)).toEqual(["definition"]);
      expect(tree(`[z]: /z${end}${line}${end}text`).map((node) => node.type)).toEqual([
        "definition",
        "definition",
        "paragraph",
      ]);
    }
  });
});

// Blocks a line may follow with no blank line between.
const BEFORE = ["段落", "- 项", "> 引", "| a |\n| - |", "[^x]: 注", "# 标题"];

// Note definitions at the margin: whether the rules take each for one wherever it stands, and
// whether the reader does (a label with an escape is left aside).
const NOTE_STARTS: Array<[string, boolean, boolean]> = [
  ["[^b]: 乙", true, true],
  ["[^b]:", true, true],
  ["[^*b*]: 乙 | 丙", true, true],
  ["[^b c]: 乙", false, false],
  ["[^b[c]: 乙", false, false],
  ["[^]: 乙", false, false],
  ["[b]: /url", false, false],
  ["[^b\\]c]: 乙", false, true],
];

describe("a note's definition after a block", () => {
  it.each(NOTE_STARTS)("%j is taken for one after any block: %s", (line, by_rules, by_reader) => {
    expect(NOTE_START.test(line)).toBe(by_rules);
    for (const before of BEFORE) {
      const last = tree(before + "\n" + line).at(-1)!;
      const line_number = lines(before).length + 1;
      expect(last.type === "footnoteDefinition" && last.position?.start.line === line_number).toBe(by_reader);
    }
  });
});

// A list item's lines, a line less indented after them, and whether the reader reads that line as
// the item's paragraph going on (a lazy line), as the rules do.
const LAZY: Array<[string, string, boolean]> = [
  ["- 甲", "接着", true],
  ["- **甲**", "2024年", true],
  ["- 甲\n  - 乙", "接着", true],
  ["- > 甲", "接着", true],
  ["1.   甲", "    接着", true],
  ["- 甲", "# 标题", false],
  ["- 甲", "> 引", false],
  ["- 甲", "---", false],
  ["- 甲", "```", false],
  ["- 甲", "<div>", false],
  ["- 甲", "[^n]: 注", false],
  ["- # 标题", "接着", false],
  ["- ```", "接着", false],
  ["- 甲\n\n        代码", "接着", false],
];

// Lines the rules leave unsure of, which the reader reads as lazy.
const UNSURE_LAZY: Array<[string, string]> = [
  ["- 甲", "==="],
  ["- 甲 | 乙", "接着"],
];

// Whether the reader reads `lazy` into the list's one item.
function read_lazy(item: string, lazy: string): boolean {
  const [first] = tree(item + "\n" + lazy);
  return first.type === "list" && first.position?.end.line === lines(item).length + 1;
}

// Whether the rules take `lazy` for a lazy line after the item's last line.
function by_rules_lazy(item: string, lazy: string): boolean {
  const own = lines(item);
  const column = item_start(own[0])!.column;
  const last = own.length === 1 ? item_line(own[0], 0) : item_line(own.at(-1)!, column);
  return last === "prose" && indentation_of(lazy) < column && only_lazy(lazy);
}
const indentation_of = (line: string) => /^ */.exec(line)![0].length;

describe("a lazy line of a list item", () => {
  it.each(LAZY)("after %j, %j goes on with the item: %s", (item, lazy, goes_on) => {
    expect(read_lazy(item, lazy)).toBe(goes_on);
    expect(by_rules_lazy(item, lazy)).toBe(goes_on);
  });

  it.each(UNSURE_LAZY)("after %j, %j is not taken for one, though the reader reads it so", (item, lazy) => {
    expect(read_lazy(item, lazy)).toBe(true);
    expect(by_rules_lazy(item, lazy)).toBe(false);
  });
});
