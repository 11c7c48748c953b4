import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Components } from "react-markdown";
import { SafeMarkdown } from "./SafeMarkdown";

// Every element and property the GFM reader makes: the HTML tree is made and drawn by our own small
// steps (`draw_nodes.ts`, `html_to_react.ts`), so the exact markup is pinned here.
const BLOCKS = [
  "# 标题",
  "",
  "## 二级",
  "",
  "段落 **粗** *斜* ~~删~~ `码`",
  "",
  "| 左 | 中 | 右 | 无 |",
  "|:---|:---:|---:|---|",
  "| 1 | 2 | 3 | 4 |",
  "",
  "- [x] 已完成",
  "- [ ] 未完成",
  "",
  "3. 三",
  "4. 四",
  "",
  "```js",
  "const a = 1;",
  "```",
  "",
  "> 引用",
  "",
  "![图](https://x/y.png)",
  "",
  "---",
].join("\n");

const LINKS = [
  "https://example.com 与 www.example.com 与 a@b.co",
  "",
  "脚注[^1]，再一次[^1]",
  "",
  '[^1]: 注释 [链接](https://example.com "题")',
].join("\n");

const draw_links: Components = { a: ({ node: _node, ...props }) => <a {...props} /> };

const markup = (text: string, elements?: Components) =>
  render(<SafeMarkdown text={text} className="markdown" elements={elements} />).container.innerHTML;

describe("Markdown markup", () => {
  it("renders headings, emphasis, an aligned table, task lists, lists, code and quotes; no image", () => {
    expect(markup(BLOCKS)).toBe(`<div class="markdown"><h1>标题</h1>
<h2>二级</h2>
<p>段落 <strong>粗</strong> <em>斜</em> <del>删</del> <code>码</code></p>
<table><thead><tr><th style="text-align: left;">左</th><th style="text-align: center;">中</th><th style="text-align: right;">右</th><th>无</th></tr></thead><tbody><tr><td style="text-align: left;">1</td><td style="text-align: center;">2</td><td style="text-align: right;">3</td><td>4</td></tr></tbody></table>
<ul class="contains-task-list">
<li class="task-list-item"><input disabled="" type="checkbox" checked=""> 已完成</li>
<li class="task-list-item"><input disabled="" type="checkbox"> 未完成</li>
</ul>
<ol start="3">
<li>三</li>
<li>四</li>
</ol>
<pre><code class="language-js">const a = 1;
</code></pre>
<blockquote>
<p>引用</p>
</blockquote>
<p></p>
<hr></div>`);
  });

  it.each([
    [
      "as their text",
      undefined,
      `<div class="markdown"><p>https://example.com 与 www.example.com 与 a@b.co</p>
<p>脚注<sup>1</sup>，再一次<sup>1</sup></p>
<section data-footnotes="true" class="footnotes"><h2 class="sr-only" id="footnote-label">脚注</h2>
<ol>
<li id="user-content-fn-1">
<p>注释 链接 ↩ ↩<sup>2</sup></p>
</li>
</ol>
</section></div>`,
    ],
    [
      "drawn by the caller, with their aria-* and data-* attributes",
      draw_links,
      `<div class="markdown"><p><a href="https://example.com">https://example.com</a> 与 <a href="http://www.example.com">www.example.com</a> 与 <a href="mailto:a@b.co">a@b.co</a></p>
<p>脚注<sup><a href="#user-content-fn-1" id="user-content-fnref-1" data-footnote-ref="true" aria-describedby="footnote-label">1</a></sup>，再一次<sup><a href="#user-content-fn-1" id="user-content-fnref-1-2" data-footnote-ref="true" aria-describedby="footnote-label">1</a></sup></p>
<section data-footnotes="true" class="footnotes"><h2 class="sr-only" id="footnote-label">脚注</h2>
<ol>
<li id="user-content-fn-1">
<p>注释 <a href="https://example.com" title="题">链接</a> <a href="#user-content-fnref-1" data-footnote-backref="" aria-label="Back to reference 1" class="data-footnote-backref">↩</a> <a href="#user-content-fnref-1-2" data-footnote-backref="" aria-label="Back to reference 1-2" class="data-footnote-backref">↩<sup>2</sup></a></p>
</li>
</ol>
</section></div>`,
    ],
  ])("renders links and footnotes %s", (_case, elements, expected) => {
    expect(markup(LINKS, elements)).toBe(expected);
  });
});
