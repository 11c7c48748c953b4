// The worker that reads Markdown for the page (`reading.ts`): one request, one reply, and what goes
// ahead of a whole reading's reply.
import { markdown_reader_host, type ReaderRequest } from "./reader_host";

const scope = self as unknown as { onmessage: ((event: MessageEvent<ReaderRequest>) => void) | null } & {
  postMessage(message: unknown): void;
};
const answer = markdown_reader_host((ahead) => scope.postMessage(ahead));
scope.onmessage = (event) => scope.postMessage(answer(event.data));
scope.postMessage("ready");
