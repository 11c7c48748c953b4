// The worker that reads Markdown for the page (`markdown_reading.ts`): one request, one reply.
import { markdown_reader_host, type ReaderRequest } from "./pieces_reading";

const answer = markdown_reader_host();
const scope = self as unknown as { onmessage: ((event: MessageEvent<ReaderRequest>) => void) | null } & {
  postMessage(message: unknown): void;
};
scope.onmessage = (event) => scope.postMessage(answer(event.data));
scope.postMessage("ready");
