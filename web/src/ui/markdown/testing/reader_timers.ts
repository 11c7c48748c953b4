// The reader's deadlines on fake timers, for a file's tests, and the reader of the tests put back
// after each, whatever a test replaced or spied on.
import { afterEach, beforeEach, vi } from "vitest";
import { replace_markdown_reader } from "../reading";
import { in_thread_reader } from "./in_thread_reader";

export function with_reader_timers(): void {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
    replace_markdown_reader(in_thread_reader());
  });
}
