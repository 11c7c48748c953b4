// How long any wait of a test may take before the test counts as hung. Every wait ends on the event
// it waits for; on a busy build machine a large text's reading takes minutes, so the limit sits far
// beyond that and only stops a test that would otherwise never end.
export const HANG_LIMIT_MS = 10 * 60_000;
