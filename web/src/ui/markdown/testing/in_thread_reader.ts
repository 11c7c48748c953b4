// The Markdown reader of the tests: jsdom runs no worker, so the reader answers in the test's own
// thread, at once. A test may count what it is asked, hold back the answer to a request, or make a
// piece or note of the index slow: a step that comes to it stops there, as a worker stuck on it.
import type { IndexJournal } from "../index_journal";
import { markdown_reader_host, type ReaderRequest } from "../reader_host";
import type { ReaderStarter } from "../reading";

/** Where the index of a text is: the piece or note its next step takes. */
export type IndexPlace = IndexJournal["at"];

/** A reader answering at once; `asked` hears every request, and a request `held` is never answered.
 *  An index step takes one piece or note after another, telling the page what it finished before
 *  each, as the worker does; it stops for good before one that `slow` picks (a step passing over it
 *  is answered). */
export function in_thread_reader(
  asked: (request: ReaderRequest) => void = () => {},
  held: (request: ReaderRequest) => boolean = () => false,
  slow: (at: IndexPlace) => boolean = () => false,
): ReaderStarter {
  return (answer, ready) => {
    const host = markdown_reader_host(answer);
    // Where each text's index is, as the replies left it.
    const places = new Map<number, IndexPlace>();
    const step = (request: Extract<ReaderRequest, { kind: "index" }>) => {
      for (;;) {
        const at = places.get(request.doc) ?? { phase: "definitions", next: 0 };
        if (request.pace !== "skip" && slow(at)) return;
        const reply = host({ ...request, pace: request.pace === "steps" ? "one" : request.pace });
        if (reply.kind !== "index") return answer(reply);
        places.set(request.doc, reply.added.at);
        if (request.pace !== "steps" || reply.added.at.phase === "done") return answer(reply);
        answer({ kind: "indexed", doc: request.doc, added: reply.added });
      }
    };
    ready();
    return {
      post: (request) => {
        asked(request);
        if (held(request)) return;
        if (request.kind === "open" && request.index) places.set(request.doc, request.index.at);
        if (request.kind === "index") step(request);
        else answer(host(request));
      },
      stop: () => {},
    };
  };
}
