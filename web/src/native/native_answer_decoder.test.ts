import { decode_native_answer } from "./native_answer_decoder.js";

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

  // The same text in pieces, cut at every place (and into single characters), reads as the whole does.
  const cuts = (text: string) => [
    ...Array.from({ length: text.length + 1 }, (_, at) => [text.slice(0, at), text.slice(at)]),
    Array.from(text),
  ];
  test.each([...read, ...left])("reads %s in pieces as it reads the whole text", async (_name, text) => {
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
    const text = answer(body.join(","));
    const pieces = Array.from({ length: Math.ceil(text.length / 65_537) }, (_, at) =>
      text.slice(at * 65_537, (at + 1) * 65_537),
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
