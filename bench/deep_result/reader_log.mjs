// In the page, before a text is opened: a log of the page's talk with its Markdown reader (the worker
// of web/src/ui/markdown/reading.ts), taken from outside it. The worker's `postMessage` is wrapped on
// Worker's prototype, so that the first request gives the worker itself, whose reply handler is
// then wrapped too; a worker started later (one that missed a deadline is replaced) is counted and
// wrapped alike. Each request is kept with its kind, and each reply with its kind, when it came and
// how long the page's handler held the thread. Works in any engine: no profiler is needed.

export function installReaderLog() {
  const log = { requests: [], replies: [], workers: 0 };
  window.readerLog = log;
  const wrapped = new WeakSet();
  const wrapHandler = (worker) => {
    if (wrapped.has(worker) || !worker.onmessage) return;
    wrapped.add(worker);
    log.workers += 1;
    const handler = worker.onmessage;
    worker.onmessage = function (event) {
      const from = performance.now();
      try {
        return handler.call(this, event);
      } finally {
        const data = event.data;
        log.replies.push({
          at: from,
          kind: typeof data === "string" ? data : data?.kind,
          ms: performance.now() - from,
        });
      }
    };
  };
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    wrapHandler(this);
    log.requests.push({ at: performance.now(), kind: message?.kind });
    return post.call(this, message, ...rest);
  };
}

/** In the page: the log so far. */
export const readReaderLog = () => window.readerLog;

/** The log summed up against the page's stalls ([start, ms] on the page's clock, from watch.mjs):
 *  requests by kind; replies by kind with the page's handler time (all and longest); how many
 *  workers answered; the requests that took longest to be answered, and those never answered (the
 *  reader missed its deadline, or the log ended first); and for each stall over `over` ms, the
 *  replies handled during it. The reader takes one request at a time: a reply answers the request
 *  before it. */
export function readerSummary(log, stalls, over = 50) {
  const byKind = (entries) => {
    const kinds = {};
    for (const { kind, ms = 0 } of entries) {
      const sum = (kinds[kind] ??= { count: 0, ms: 0, longestMs: 0 });
      sum.count += 1;
      sum.ms += ms;
      sum.longestMs = Math.max(sum.longestMs, ms);
    }
    for (const sum of Object.values(kinds)) {
      sum.ms = Math.round(sum.ms);
      sum.longestMs = Math.round(sum.longestMs);
    }
    return kinds;
  };
  // Each request with the time to its reply: the first reply of its kind (an opening's may be its
  // whole reading) after it and before the next request.
  const answered = log.requests.map((request, index) => {
    const next = log.requests[index + 1]?.at ?? Infinity;
    const reply = log.replies.find(
      (found) =>
        found.at >= request.at &&
        found.at <= next &&
        (found.kind === request.kind ||
          (request.kind === "open" && found.kind === "whole")),
    );
    return {
      kind: request.kind,
      at: Math.round(request.at),
      answeredAfterMs: reply ? Math.round(reply.at - request.at) : null,
    };
  });
  return {
    workers: log.workers,
    slowest: answered
      .filter((request) => request.answeredAfterMs !== null)
      .sort((a, b) => b.answeredAfterMs - a.answeredAfterMs)
      .slice(0, 8),
    unanswered: answered.filter(
      (request) => request.answeredAfterMs === null && request.kind !== "close",
    ),
    requests: byKind(log.requests),
    replies: byKind(log.replies),
    stalls: stalls
      .filter(([, ms]) => ms > over)
      .map(([at, ms]) => ({
        at: Math.round(at),
        ms: Math.round(ms),
        handled: log.replies
          .filter((reply) => reply.at + reply.ms >= at && reply.at <= at + ms)
          .map((reply) => `${reply.kind} ${Math.round(reply.ms)} ms`),
      })),
  };
}
