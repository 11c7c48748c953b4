// The Markdown reader of the tests: jsdom runs no worker, so the reader answers in the test's own
// thread, at once. A test may count what it is asked, or hold back the answer for a piece.
import { markdown_reader_host, type ReaderRequest } from "../reader_host";
import type { ReaderStarter } from "../reading";

/** A reader answering at once; `asked` hears every request, and a request `held` is never answered. */
export function in_thread_reader(
  asked: (request: ReaderRequest) => void = () => {},
  held: (request: ReaderRequest) => boolean = () => false,
): ReaderStarter {
  return (answer, ready) => {
    const host = markdown_reader_host(answer);
    ready();
    return {
      post: (request) => {
        asked(request);
        if (!held(request)) answer(host(request));
      },
      stop: () => {},
    };
  };
}
