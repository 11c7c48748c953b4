// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { kept_reads } from "./kept_reads";

const encoder = new TextEncoder();

// The text's bytes as a view starting `offset` bytes into its buffer, as a reply may come.
function bytes_of(text: string, offset = 0): Uint8Array {
  const encoded = encoder.encode(text);
  const buffer = new Uint8Array(encoded.length + offset);
  buffer.set(encoded, offset);
  return buffer.subarray(offset);
}

type Task = { id: string; status: string; created: number; title: string; parts?: unknown[] };

function task_list(count: number): Task[] {
  return Array.from({ length: count }, (_, at) => ({
    id: `task-${at}`,
    status: "completed",
    created: 1_765_000_000_000 + at,
    title: at % 7 === 0 ? `第${at}条 "引号" 和 \\ 反斜杠 [括号] {花括号}, 逗号` : `成果 ${at}`,
    ...(at % 11 === 0 ? { parts: [at, [at, { x: "]" }], null, true] } : {}),
  }));
}

// Reads `before`, then `after`, as two polls of one path; gives both values.
function read_twice(before: string, after: string, offsets: [number, number] = [0, 0]) {
  const read = kept_reads();
  const first = read("/tasks", bytes_of(before, offsets[0]));
  const second = read("/tasks", bytes_of(after, offsets[1]));
  return { first: first as unknown[], second: second as unknown[] };
}

afterEach(() => vi.restoreAllMocks());

describe("a large list read again after a change", () => {
  const list = task_list(2_000);
  const text = JSON.stringify(list);
  const changed = (at: number, fields: Partial<Task>) =>
    list.map((task, index) => (index === at ? { ...task, ...fields } : task));

  it.each([
    ["one field of an entry in the middle", changed(1_000, { status: "failed" })],
    ["the first entry", changed(0, { title: "新的标题，更长一些" })],
    ["the last entry", changed(1_999, { created: 1 })],
    ["an entry added at the start", [{ ...list[0], id: "new" }, ...list]],
    ["an entry added at the end", [...list, { ...list[0], id: "new" }]],
    ["the first entry removed", list.slice(1)],
    ["the last entry removed", list.slice(0, -1)],
    ["entries in the middle removed", [...list.slice(0, 500), ...list.slice(503)]],
    [
      "two entries far apart changed",
      changed(10, { status: "running" }).map((t, i) => (i === 1_990 ? { ...t, id: "x" } : t)),
    ],
    ["an emptied list", []],
  ])("%s: reads as the whole text does, the unchanged entries the very values read before", (_case, next) => {
    const after = JSON.stringify(next);
    const { first, second } = read_twice(text, after);
    expect(second).toEqual(JSON.parse(after));
    const before_by_id = new Map(first.map((entry, at) => [JSON.stringify(entry), at]));
    let kept = 0;
    for (const entry of second) {
      const at = before_by_id.get(JSON.stringify(entry));
      if (at !== undefined && first[at] === entry) kept += 1;
    }
    const unchanged = next.filter((task) => list.includes(task)).length;
    // At most the entries next to a change are read again.
    expect(kept).toBeGreaterThanOrEqual(unchanged - 4);
  });

  it("parses only the entries that changed", () => {
    const after = JSON.stringify(
      changed(100, { status: "failed" }).map((t, i) => (i === 1_900 ? { ...t, id: "x" } : t)),
    );
    const read = kept_reads();
    read("/tasks", bytes_of(text));
    const parse = vi.spyOn(JSON, "parse");
    read("/tasks", bytes_of(after));
    expect(parse.mock.calls.map(([parsed]) => JSON.parse(parsed as string) as unknown)).toEqual([
      { ...list[100], status: "failed" },
      { ...list[1_900], id: "x" },
    ]);
  });

  it("reads a chain of changes, each against the last", () => {
    const read = kept_reads();
    let current = list;
    read("/tasks", bytes_of(text));
    for (let round = 0; round < 20; round += 1) {
      const at = (round * 397) % current.length;
      current =
        round % 3 === 0
          ? [...current.slice(0, at), { ...current[at], id: `added-${round}` }, ...current.slice(at)]
          : current.map((task, index) => (index === at ? { ...task, title: `第 ${round} 次` } : task));
      const after = JSON.stringify(current, null, round % 2 === 0 ? 0 : 1);
      expect(read("/tasks", bytes_of(after, round % 4))).toEqual(JSON.parse(after));
    }
  });

  it.each([
    ["a number at an entry's edge grows", "[1,3", "[1,23"],
    ["a number at an entry's edge shrinks", "[12,3", "[1,3"],
    ["a number at an entry's end grows", "[1,3", "[13,3"],
    ["a literal becomes a longer number", "[true,3", "[true,3.5"],
  ])("%s", (_case, head_before, head_after) => {
    const rest = "," + Array.from({ length: 20_000 }, (_, at) => at).join(",") + "]";
    const after = head_after + rest;
    expect(read_twice(head_before + rest, after).second).toEqual(JSON.parse(after));
  });

  it.each([
    ["a quote removed", (t: string) => t.replace('"task-1000"', '"task-1000')],
    ["a comma removed between entries", (t: string) => t.replace('},{"id":"task-1000"', '}{"id":"task-1000"')],
    ["a comma doubled", (t: string) => t.replace(',{"id":"task-1000"', ',,{"id":"task-1000"')],
    ["an entry's closing brace removed", (t: string) => t.replace('"成果 1000"}', '"成果 1000"')],
    ["a number too large for a double", (t: string) => t.replace('"created":1765000001000', '"created":1e400')],
    ["text after the list", (t: string) => t + "x"],
  ])("a change that is not JSON (%s) is refused as the whole text would be", (_case, edit) => {
    const read = kept_reads();
    read("/tasks", bytes_of(text));
    expect(() => read("/tasks", bytes_of(edit(text)))).toThrow(SyntaxError);
  });

  it("reads half a surrogate pair in a changed entry as U+FFFD, as the whole text reads it", () => {
    const after = text.replace('"成果 1000"', '"成果\\ud83d 1000"');
    const { first, second } = read_twice(text, after);
    expect(second).toEqual(JSON.parse(after.replace("\\ud83d", "\\ufffd")));
    expect(second[1_000]).toMatchObject({ title: "成果\uFFFD 1000" });
    expect(second[999]).toBe(first[999]);
  });

  it("compares replies whose bytes start anywhere in their buffers", () => {
    const after = JSON.stringify(changed(1_500, { status: "failed" }).slice(1));
    for (const offsets of [
      [1, 0],
      [0, 3],
      [2, 1],
      [3, 3],
    ] as Array<[number, number]>) {
      expect(read_twice(text, after, offsets).second).toEqual(JSON.parse(after));
    }
  });

  it("reads a small list or a record whole, and still gives the same value for the same bytes", () => {
    const read = kept_reads();
    const record = { items: list };
    const first = read("/history", bytes_of(JSON.stringify(record)));
    expect(read("/history", bytes_of(JSON.stringify(record)))).toBe(first);
    const next = { items: list.slice(1) };
    expect(read("/history", bytes_of(JSON.stringify(next)))).toEqual(next);
  });
});

describe("random changes to a large list", () => {
  // A small seeded generator, so a failure can be repeated.
  function random(seed: number) {
    let state = seed;
    return (below: number) => {
      state = (state * 1_103_515_245 + 12_345) % 2_147_483_648;
      return state % below;
    };
  }

  it("reads every change as JSON.parse reads the whole text", () => {
    const next = random(7);
    const values: unknown[] = [1, -0.5, "a,b", 'q"]', "\\", true, null, { a: [1, { b: "}" }] }, [], {}, "长文本"];
    let list: unknown[] = Array.from({ length: 8_000 }, (_, at) => values[at % values.length]);
    const read = kept_reads();
    read("/list", bytes_of(JSON.stringify(list)));
    for (let round = 0; round < 60; round += 1) {
      const at = next(list.length);
      const value = values[next(values.length)];
      const kind = next(3);
      if (kind === 0) list = [...list.slice(0, at), value, ...list.slice(at)];
      else if (kind === 1) list = [...list.slice(0, at), ...list.slice(at + 1 + next(3))];
      else list = list.map((entry, index) => (index === at ? value : entry));
      const after = JSON.stringify(list, null, next(2));
      expect(read("/list", bytes_of(after, next(4)))).toEqual(JSON.parse(after));
    }
  });

  it("refuses exactly the texts JSON.parse refuses when a few characters are put in or taken out", () => {
    const next = random(11);
    const values: unknown[] = [12, "a,b", 'q"]', { a: [1, { b: "}" }] }, [], true, null];
    const text = JSON.stringify(Array.from({ length: 8_000 }, (_, at) => values[at % values.length]));
    const pieces = [",", "]", "[", "}", "{", '"', "\\", " ", "1", "x", ":", "0"];
    for (let round = 0; round < 300; round += 1) {
      const read = kept_reads();
      read("/list", bytes_of(text));
      let after = text;
      for (let edits = 1 + next(2); edits > 0; edits -= 1) {
        const at = next(after.length);
        after =
          next(2) === 0
            ? after.slice(0, at) + pieces[next(pieces.length)] + after.slice(at)
            : after.slice(0, at) + after.slice(at + 1);
      }
      let whole: unknown;
      try {
        whole = JSON.parse(after);
      } catch {
        expect(() => read("/list", bytes_of(after))).toThrow(SyntaxError);
        continue;
      }
      expect(read("/list", bytes_of(after))).toEqual(whole);
    }
  });
});
