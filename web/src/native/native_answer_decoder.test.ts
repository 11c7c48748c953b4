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

  test("refuses a fault found after the first slice", async () => {
    const bytes = Array(1024 * 1024).fill("9");
    bytes[bytes.length - 1] = "09";
    expect(await decode_native_answer(answer(bytes.join(",")), no_pause)).toBeUndefined();
  });
});

// The core behind the reader: large answers kept under tokens, read a piece of 64 bytes per request.
function fake_core() {
  const kept = new Map<string, Uint8Array>();
  const keep = (bytes: Uint8Array) => {
    const token = `token-${kept.size}-${core.released.length}-${core.reads}`;
    kept.set(token, bytes);
    return token;
  };
  const core = {
    reads: 0,
    released: [] as string[],
    // A large text: JSON, read whole.
    text_marker(text: string, digest: string): HandedOffAnswer {
      const bytes = new TextEncoder().encode(text);
      return { token: keep(bytes), size: bytes.length, digest };
    },
    // A large reply: its head in the marker, its body's own bytes read.
    reply_marker(reply: Reply, digest: string, head = head_of(reply)): HandedOffAnswer {
      return { token: keep(reply.bytes), size: reply.bytes.length, digest, head };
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

// The answer form up to the body, as the core writes it.
const head_of = (reply: Reply) =>
  `{"status":${reply.status},"contentType":${JSON.stringify(reply.contentType)},"bytes":[`;

const reply_of = (length: number, step = 7, contentType = "application/json"): Reply => ({
  status: 200,
  contentType,
  bytes: Uint8Array.from({ length }, (_, at) => (at * step) % 256),
});

describe("native_answer_reader", () => {
  const body = reply_of(300);

  test.each([
    ["a body of every byte", reply_of(1000, 1)],
    ["a body of one piece", reply_of(64)],
    ["an empty body", reply_of(0)],
    ["a content type with escapes and the members' own text", reply_of(130, 3, 'a"b\\,"bytes":[9]\u00e9é')],
    ["a content type in Chinese", { ...reply_of(65), status: 404, contentType: "文本/纯文字" }],
  ])("reads a large reply of %s as its answer form stands for", async (_name, reply) => {
    const core = fake_core();
    const read = (await core.reader(core.reply_marker(reply, "digest-r"))) as Reply;
    const form = head_of(reply) + Array.from(reply.bytes).join(",") + "]}";
    expect(read.bytes).toBeInstanceOf(Uint8Array);
    expect({ ...read, bytes: Array.from(read.bytes) }).toEqual(JSON.parse(form));
  });

  test.each([
    ["no JSON", "{"],
    ["another value", "[1"],
    ["a status that is no number", '{"status":"200","contentType":"x","bytes":['],
    ["no content type", '{"status":200,"bytes":['],
  ])("fails a large reply whose head is %s", async (_name, head) => {
    const core = fake_core();
    await expect(core.reader(core.reply_marker(body, "digest-h", head))).rejects.toThrow("broken");
  });

  test("gives a large reply read before again without reading it, and lets its token go", async () => {
    const core = fake_core();
    const first = (await core.reader(core.reply_marker(body, "digest-a"))) as Reply;
    const reads = core.reads;
    expect(reads).toBeGreaterThan(1);
    expect(first).toEqual(body);

    const again = core.reply_marker(body, "digest-a");
    const second = (await core.reader(again)) as Reply;
    expect(core.reads).toBe(reads);
    expect(core.released).toEqual([again.token]);
    expect(second).toEqual(first);
    expect(second.bytes).toBe(first.bytes);
    expect(second).not.toBe(first);
  });

  test("reads a reply with another digest afresh", async () => {
    const core = fake_core();
    await core.reader(core.reply_marker(body, "digest-a"));
    const reads = core.reads;
    const changed = reply_of(200, 3);
    const second = (await core.reader(core.reply_marker(changed, "digest-b"))) as Reply;
    expect(core.reads).toBeGreaterThan(reads + 1);
    expect(core.released).toEqual([]);
    expect(second).toEqual(changed);
  });

  test("a marker that comes while the same reply is read waits for that read", async () => {
    const core = fake_core();
    const [first, second] = (await Promise.all([
      core.reader(core.reply_marker(body, "digest-a")),
      core.reader(core.reply_marker(body, "digest-a")),
    ])) as Reply[];
    expect(core.reads).toBe(Math.ceil(body.bytes.length / 64));
    expect(core.released).toHaveLength(1);
    expect(second).toEqual(first);
  });

  test("parses a large text as JSON each time: its value is the caller's own", async () => {
    const core = fake_core();
    const text = JSON.stringify({ list: Array.from({ length: 40 }, (_, at) => `第${at}项`) });
    const first = await core.reader(core.text_marker(text, "digest-j"));
    const reads = core.reads;
    const second = await core.reader(core.text_marker(text, "digest-j"));
    expect(first).toEqual(JSON.parse(text));
    expect(second).toEqual(first);
    expect(second).not.toBe(first);
    expect(core.reads).toBe(2 * reads);
  });

  test.each([
    ["a reply", (core: ReturnType<typeof fake_core>) => core.reply_marker(body, "digest-a")],
    ["a text", (core: ReturnType<typeof fake_core>) => core.text_marker('{"a":1}', "digest-t")],
  ])("fails %s that does not arrive whole, and reads the next one of that digest", async (_name, marker) => {
    const core = fake_core();
    const cut = marker(core);
    await expect(core.reader({ ...cut, size: cut.size + 1 })).rejects.toThrow("broken");
    const whole = marker(core);
    const expected: unknown = whole.head === undefined ? { a: 1 } : body;
    expect(await core.reader(whole)).toEqual(expected);
    expect(core.released).toEqual([]);
  });

  test("keeps the last four large replies", async () => {
    const core = fake_core();
    for (const digest of ["a", "b", "c", "d", "e", "b"]) await core.reader(core.reply_marker(body, digest));
    const reads = core.reads;
    await core.reader(core.reply_marker(body, "b"));
    await core.reader(core.reply_marker(body, "e"));
    expect(core.reads).toBe(reads);
    await core.reader(core.reply_marker(body, "a"));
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
