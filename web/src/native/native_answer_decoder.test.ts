// @vitest-environment node
import { decode_native_answer, type HandedOffAnswer, native_answer_reader } from "./native_answer_decoder.js";

const no_pause = () => Promise.resolve();
const answer = (bytes: string, status = "200", type = '"application/json"') =>
  `{"status":${status},"contentType":${type},"bytes":[${bytes}]}`;

// Texts in the core's exact form: read into bytes, the same values JSON.parse gives.
const read = [
  ["canonical bytes", answer("123,34,97,34,125")],
  ["the smallest and largest byte", answer("0,255,0")],
  ["every digit count", answer("7,42,199,200,249,250")],
  ["an empty body", answer("")],
  ["a status of one digit", answer("1", "0")],
  ["a content type with escapes and the members' own text", answer("1", "200", '"a\\"b\\\\,\\"bytes\\":[9]\\u00e9é"')],
  ["a content type in Chinese", answer("12,255", "200", '"文本/纯文字"')],
  ["an empty content type", answer("5", "200", '""')],
];

// Anything else is left to JSON.parse: it either parses it (and the page checks the numbers) or
// refuses it exactly as before.
const left = [
  ["a leading zero", answer("01")],
  ["a zero padded to three digits", answer("007")],
  ["256", answer("1,256")],
  ["four digits", answer("1000")],
  ["whitespace between bytes", answer("1, 2")],
  ["whitespace in the head", '{"status": 200,"contentType":"x","bytes":[1]}'],
  ["a trailing space", answer("1") + " "],
  ["a negative byte", answer("-1")],
  ["a fraction", answer("1.0")],
  ["an exponent", answer("1e2")],
  ["a trailing comma", answer("1,2,")],
  ["a leading comma", answer(",1")],
  ["two commas", answer("1,,2")],
  ["a lone comma", answer(",")],
  ["a string byte", answer('"1"')],
  ["a status with a leading zero", answer("1", "0200")],
  ["a negative status", answer("1", "-1")],
  ["a status of four digits", answer("1", "2000")],
  ["a content type that is no string", answer("1", "200", "null")],
  ["a content type with a raw control character", answer("1", "200", '"a\u0001"')],
  ["an unterminated content type", '{"status":200,"contentType":"abc]}'],
  ["a member after the bytes", '{"status":200,"contentType":"x","bytes":[1],"more":[2]}'],
  ["the members in another order", '{"contentType":"x","status":200,"bytes":[1]}'],
  ["a text answer", '"1.2.4"'],
  ["null", "null"],
  ["an object without bytes", '{"status":200}'],
  ["an empty text", ""],
];

describe("decode_native_answer", () => {
  test.each(read)("reads %s into a Uint8Array", async (_name, text) => {
    const decoded = await decode_native_answer(text, no_pause);
    const parsed = JSON.parse(text) as { status: number; contentType: string; bytes: number[] };
    expect(decoded?.bytes).toBeInstanceOf(Uint8Array);
    expect({ ...decoded, bytes: Array.from(decoded!.bytes) }).toEqual(parsed);
  });

  test.each(left)("leaves %s to JSON.parse", async (_name, text) => {
    expect(await decode_native_answer(text, no_pause)).toBeUndefined();
  });

  // The same text as pieces of its bytes, cut at every place (inside numbers and inside the content
  // type's characters too) and into single bytes, reads as the whole text does.
  const cuts = (text: string) => {
    const bytes = new TextEncoder().encode(text);
    return [
      ...Array.from({ length: bytes.length + 1 }, (_, at) => [bytes.subarray(0, at), bytes.subarray(at)]),
      Array.from(bytes, (_, at) => bytes.subarray(at, at + 1)),
    ];
  };
  test.each([...read, ...left])("reads %s in pieces of bytes as it reads the whole text", async (_name, text) => {
    const whole = await decode_native_answer(text, no_pause);
    for (const pieces of cuts(text)) {
      expect(await decode_native_answer(pieces, no_pause)).toEqual(whole);
    }
  });

  test("pauses between slices of a large body and reads every byte", async () => {
    const body = Uint8Array.from({ length: 3 * 1024 * 1024 }, (_, at) => (at * 7) % 256);
    let pauses = 0;
    const decoded = await decode_native_answer(answer(body.join(",")), () => {
      pauses += 1;
      return Promise.resolve();
    });
    expect(decoded?.bytes.length).toBe(body.length);
    expect(decoded?.bytes.findIndex((byte, at) => byte !== body[at])).toBe(-1);
    expect(pauses).toBeGreaterThan(4);
  });

  test("reads a large body in pieces cut inside numbers", async () => {
    const body = Uint8Array.from({ length: 1024 * 1024 }, (_, at) => (at * 13) % 256);
    const text = new TextEncoder().encode(answer(body.join(",")));
    const pieces = Array.from({ length: Math.ceil(text.length / 65_537) }, (_, at) =>
      text.subarray(at * 65_537, (at + 1) * 65_537),
    );
    const decoded = await decode_native_answer(pieces, no_pause);
    expect(decoded?.bytes.length).toBe(body.length);
    expect(decoded?.bytes.findIndex((byte, at) => byte !== body[at])).toBe(-1);
  });

  test("refuses a fault found after the first slice", async () => {
    const bytes = Array(1024 * 1024).fill("9");
    bytes[bytes.length - 1] = "09";
    expect(await decode_native_answer(answer(bytes.join(",")), no_pause)).toBeUndefined();
  });
});

// The core behind the reader: large answers kept under tokens, read a piece of 64 bytes per request.
function fake_core() {
  const kept = new Map<string, Uint8Array>();
  const core = {
    reads: 0,
    released: [] as string[],
    marker(text: string, digest: string): HandedOffAnswer {
      const token = `token-${kept.size}-${core.released.length}-${core.reads}`;
      const bytes = new TextEncoder().encode(text);
      kept.set(token, bytes);
      return { token, size: bytes.length, digest };
    },
    reader: native_answer_reader({
      read_piece: (token) => {
        core.reads += 1;
        const rest = kept.get(token);
        if (rest === undefined) return Promise.resolve(undefined);
        kept.set(token, rest.subarray(64));
        return Promise.resolve(rest.subarray(0, 64));
      },
      release: (token) => {
        core.released.push(token);
        kept.delete(token);
      },
      pause: no_pause,
      broken: "broken",
    }),
  };
  return core;
}

type Reply = { status: number; contentType: string; bytes: Uint8Array };

describe("native_answer_reader", () => {
  const body = answer("123,34,97,34,125,".repeat(20) + "0");

  test("gives a large answer decoded before again without reading it, and lets its token go", async () => {
    const core = fake_core();
    const first = (await core.reader(core.marker(body, "digest-a"))) as Reply;
    const reads = core.reads;
    expect(reads).toBeGreaterThan(1);
    expect(first).toEqual(await decode_native_answer(body, no_pause));

    const again = core.marker(body, "digest-a");
    const second = (await core.reader(again)) as Reply;
    expect(core.reads).toBe(reads);
    expect(core.released).toEqual([again.token]);
    expect(second).toEqual(first);
    expect(second.bytes).toBe(first.bytes);
    expect(second).not.toBe(first);
  });

  test("reads an answer with another digest afresh", async () => {
    const core = fake_core();
    await core.reader(core.marker(body, "digest-a"));
    const reads = core.reads;
    const changed = answer("1,2,3,".repeat(30) + "4");
    const second = (await core.reader(core.marker(changed, "digest-b"))) as Reply;
    expect(core.reads).toBeGreaterThan(reads + 1);
    expect(core.released).toEqual([]);
    expect(second).toEqual(await decode_native_answer(changed, no_pause));
  });

  test("a marker that comes while the same answer is read waits for that read", async () => {
    const core = fake_core();
    const [first, second] = (await Promise.all([
      core.reader(core.marker(body, "digest-a")),
      core.reader(core.marker(body, "digest-a")),
    ])) as Reply[];
    expect(core.reads).toBe(Math.ceil(body.length / 64));
    expect(core.released).toHaveLength(1);
    expect(second).toEqual(first);
  });

  test("parses an answer in another form as JSON each time: its value is the caller's own", async () => {
    const core = fake_core();
    const text = JSON.stringify({ list: Array.from({ length: 40 }, (_, at) => `第${at}项`) });
    const first = await core.reader(core.marker(text, "digest-j"));
    const reads = core.reads;
    const second = await core.reader(core.marker(text, "digest-j"));
    expect(first).toEqual(JSON.parse(text));
    expect(second).toEqual(first);
    expect(second).not.toBe(first);
    expect(core.reads).toBe(2 * reads);
  });

  test("fails an answer that does not arrive whole, and reads the next one of that digest", async () => {
    const core = fake_core();
    const cut = core.marker(body, "digest-a");
    await expect(core.reader({ ...cut, size: cut.size + 1 })).rejects.toThrow("broken");
    expect(await core.reader(core.marker(body, "digest-a"))).toEqual(await decode_native_answer(body, no_pause));
    expect(core.released).toEqual([]);
  });

  test("keeps the last four large answers", async () => {
    const core = fake_core();
    for (const digest of ["a", "b", "c", "d", "e", "b"]) await core.reader(core.marker(body, digest));
    const reads = core.reads;
    await core.reader(core.marker(body, "b"));
    await core.reader(core.marker(body, "e"));
    expect(core.reads).toBe(reads);
    await core.reader(core.marker(body, "a"));
    expect(core.reads).toBeGreaterThan(reads);
  });

  test("gives a small answer decoded before again without decoding it: the same bytes in an object of its own", async () => {
    const core = fake_core();
    const first = (await core.reader(answer("1,2,3"))) as Reply;
    const second = (await core.reader(answer("1,2,3"))) as Reply;
    expect(first).toEqual(await decode_native_answer(answer("1,2,3"), no_pause));
    expect(second).toEqual(first);
    expect(second.bytes).toBe(first.bytes);
    expect(second).not.toBe(first);
  });

  test.each([
    ["another body", answer("1,2,4")],
    ["another status", answer("1,2,3", "201")],
    ["another content type", answer("1,2,3", "200", '"text/plain"')],
  ])("decodes a small answer with %s afresh", async (_name, changed) => {
    const core = fake_core();
    const first = (await core.reader(answer("1,2,3"))) as Reply;
    const second = (await core.reader(changed)) as Reply;
    expect(second).toEqual(await decode_native_answer(changed, no_pause));
    expect(second.bytes).not.toBe(first.bytes);
  });

  test("keeps the last eight small answers, and none longer than 64 KiB", async () => {
    const core = fake_core();
    const texts = Array.from({ length: 9 }, (_, at) => answer(`${at}`));
    const firsts = [];
    for (const text of texts) firsts.push((await core.reader(text)) as Reply);
    expect(((await core.reader(answer("8"))) as Reply).bytes).toBe(firsts[8].bytes);
    expect(((await core.reader(answer("1"))) as Reply).bytes).toBe(firsts[1].bytes);
    expect(((await core.reader(answer("0"))) as Reply).bytes).not.toBe(firsts[0].bytes);

    const long = "7,".repeat(32 * 1024) + "7";
    const once = (await core.reader(answer(long))) as Reply;
    expect(((await core.reader(answer(long))) as Reply).bytes).not.toBe(once.bytes);
  });

  test("parses a small answer in another form as JSON each time: its value is the caller's own", async () => {
    const core = fake_core();
    const first = await core.reader('{"list":[1,2]}');
    const second = await core.reader('{"list":[1,2]}');
    expect(second).toEqual({ list: [1, 2] });
    expect(second).not.toBe(first);
  });

  test("reads a text answer as the decoder or JSON.parse does", async () => {
    const core = fake_core();
    expect(await core.reader(answer("1,2"))).toEqual(await decode_native_answer(answer("1,2"), no_pause));
    expect(await core.reader('"1.2.4"')).toBe("1.2.4");
    await expect(core.reader("{")).rejects.toThrow(SyntaxError);
  });
});
