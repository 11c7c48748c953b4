// @vitest-environment node
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { toHast } from "mdast-util-to-hast";
import { gfm } from "micromark-extension-gfm";
import { describe, expect, it } from "vitest";
import { markdown_tree_to_html } from "./testing/tree_html";

// Texts holding every construct our GFM reader makes, with the edge cases of each: the converter
// must give the tree the common Markdown-to-HTML step gives, less source positions and code meta.
const TEXTS: [string, string][] = [
  ["headings", "# 一\n## 二 ##\n### 三\n#### 四\n##### 五\n###### 六\n\n七\n===\n八\n---\n\n#"],
  ["paragraphs and line ends", "甲  \n乙\\\n丙\n丁   \n   戊\r\n己\r庚\n\n\n辛 \t"],
  ["a hard break before blanks, emphasis and code", "a\\\n&#32;b  \n*&#9;c* d\\\n`e` f\\\n[g](h)"],
  [
    "emphasis, strong, delete and inline code",
    "*斜* _斜_ **粗** __粗__ ~~删~~ ~删~ ***双*** `码` `` a`b `` `多\n行` `甲\r\n乙` `丙\r丁`",
  ],
  ["a thematic break between paragraphs", "上\n\n***\n\n- - -\n\n下"],
  ["nested quotes with a list and code", "> 引\n> 用\n>\n> > 嵌套\n>\n> - 项\n>\n>     缩进"],
  ["tight and loose lists", "- 一\n- 二\n\n* 三\n\n* 四\n\n+ 五\n\n  第二段\n+ 六"],
  ["nested lists and list starts", "3. 三\n4. 四\n   1. 内\n   2. 内二\n      - 深\n\n0. 零\n\n1. 一"],
  ["an item holding only a block that is not a paragraph", "- ```\n  码\n  ```\n- > 引\n-\n- # 标题"],
  ["task lists tight, loose and mixed", "- [x] 完成\n- [ ] 未完\n- 普通\n\n1. [X] 大写\n\n2. [ ] 松散\n\n   二段"],
  ["check marks that make no task", "- [x]\n- [ ] \n- [ ] ```\n  码\n  ```\n- 甲 [x] 乙"],
  [
    "tables with alignment, short and long rows",
    "| 左 | 中 | 右 | 无 |\n|:--|:-:|--:|---|\n| 1 | **2** |\n| a | b | c | d | e |\n| `x\\|y` | ~~z~~ | [l](u) | ![i](p) |",
  ],
  ["a table of its head only", "a | b\n--|--"],
  [
    "code blocks",
    "```js meta 甲\nconst a = 1;\n```\n\n```\n```\n\n~~~py\t x\n~~~\n\n    缩进\n    代码\n\n```js\u3000x\n1\n```",
  ],
  [
    "links and images with titles",
    "[链](https://e.com \"题\") [空]() ![图](https://e.com/a.png '图题') ![](x) <https://e.com/路径>",
  ],
  ["literal autolinks", "见 https://example.com/a?b=c 与 www.example.com 与 a@b.co 与 mailto:x@y.z"],
  [
    "addresses with escapes",
    "[a](<https://e.com/a b%20c%zz%>) [b](https://例子.cn/\u00e9#x?y) [c](\uD83D\uDE00) [d](\uD800x) [e](x\uDC00)",
  ],
  [
    "reference links and images",
    '[全][甲] [折叠][] [简] ![图全][甲] ![乙][] ![乙]\n\n[甲]: https://e.com/1 "题"\n[简]: https://e.com/2\n[乙]: <x y>\n[甲]: https://dup',
  ],
  ["references in any case", "[ABC] [abc][] [x][AbC]\n\n[aBc]: /u"],
  ["brackets without a definition", "[无] [无][] [字][无] [*强*][无] [a *b*] ![无] ![无][] ![图][无] [](没有)"],
  [
    "footnotes referenced twice, out of order and from a footnote",
    "乙[^b] 甲[^a] 再[^b] 三[^b]\n\n[^a]: 注甲[^c]\n[^b]: 注乙 *强*\n[^c]: 注丙\n[^d]: 无人引用",
  ],
  [
    "footnotes of several blocks and odd labels",
    "一[^Note-1] 二[^注] 三[^code] 四[^note-1]\n\n[^note-1]: 一段\n\n    二段\n[^注]: 以强结尾 **强**\n[^code]:\n    ```\n    码\n    ```",
  ],
  ["a footnote ending in a list", "见[^l]\n\n[^l]: 列\n\n    - 项"],
  ["an empty text", ""],
  ["blank lines only", "  \n\t\n"],
];

const read = (text: string) => fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] });

// The tree as data, without what the converter leaves out.
const plain = (tree: unknown): unknown =>
  JSON.parse(JSON.stringify(tree, (key, value: unknown) => (key === "position" || key === "data" ? undefined : value)));

describe("markdown_tree_to_html", () => {
  it.each(TEXTS)("gives the common step's tree for %s", (_case, text) => {
    const tree = read(text);
    const expected = plain(toHast(tree, { allowDangerousHtml: true, footnoteLabel: "脚注" }));
    expect(plain(markdown_tree_to_html(tree))).toEqual(expected);
  });

  it("gives the common step's tree for all the texts as one, and leaves the Markdown tree as it was", () => {
    const tree = read(TEXTS.map(([, text]) => text).join("\n\n"));
    const before = structuredClone(tree);
    const drawn = plain(markdown_tree_to_html(tree));
    expect(tree).toEqual(before);
    expect(drawn).toEqual(plain(toHast(tree, { allowDangerousHtml: true, footnoteLabel: "脚注" })));
  });
});
