// The worker that reads Markdown for the page (`reading.ts`): one request, one reply, and what goes
// ahead of a whole reading's reply.
import { WARM_UP_ROUNDS } from "../limits";
import { markdown_reader_host, type ReaderRequest } from "./reader_host";
import { read_whole } from "./whole_reading";

// A text of every kind of block, read once before the first request: the engine compiles the reader
// on its first texts, which a member's first result would otherwise wait for.
const WARM_UP = [
  "# 标题\n\n段落**重点**与*强调*、`代码`、~~删~~、[链接](https://example.com)与[说明][一]和注[^1]。",
  "| 甲 | 乙 |\n| :- | -: |\n| 1 | 2 |",
  "- 项\n  - 子项\n1. 步骤\n- [x] 完成",
  "> 引用\n\n```js\nconst a = 1;\n```\n\n---\n\n<div>块</div>",
  "[一]: https://example.com/1\n\n[^1]: 注释",
].join("\n\n");

const scope = self as unknown as { onmessage: ((event: MessageEvent<ReaderRequest>) => void) | null } & {
  postMessage(message: unknown): void;
};
const answer = markdown_reader_host((ahead) => scope.postMessage(ahead));
scope.onmessage = (event) => scope.postMessage(answer(event.data));
for (let round = 0; round < WARM_UP_ROUNDS; round += 1) read_whole(WARM_UP);
scope.postMessage("ready");
