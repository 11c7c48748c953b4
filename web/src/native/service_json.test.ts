import { afterEach, describe, expect, it } from "vitest";
import { ACCOUNT_CLEARED_EVENT } from "./local_data";
import { native_fetch_adapter } from "./native_fetch_adapter";
import { RequestClient } from "./request_client";
import type { RequestError } from "./request_error";
import { parse_service_json } from "./service_json";
import { install_fake_native_host } from "./testing/fake_native_host";

const encoder = new TextEncoder();
const ending = '{"code":"ACCOUNT_DELETED","error":"账号已注销"';

type Body = Uint8Array<ArrayBuffer>;
// The code that ends the account, then a field `x` written as `json`, or as a string of raw `bytes`.
const with_x = (json: string): Body => encoder.encode(`${ending},"x":${json}}`);
const with_x_string = (...bytes: number[]): Body =>
  new Uint8Array([...encoder.encode(ending + ',"x":"'), ...bytes, ...encoder.encode('"}')]);

// Bodies the native core reads as no JSON (so they end nothing), and bodies it reads; each holds the
// code that ends the account.
const UNREADABLE: Array<[string, Body]> = [
  ["invalid UTF-8 inside a string", with_x_string(0x61, 0xff)],
  ["a cut UTF-8 sequence inside a string", with_x_string(0xe8, 0xb4)],
  ["a UTF-8 encoded surrogate", with_x_string(0xed, 0xa0, 0x80)],
  ["the number 1e400", with_x("1e400")],
  ["the number -1E+400", with_x("-1E+400")],
  ["an integer of 400 digits", with_x("1" + "0".repeat(400))],
  ["a number just past the largest double", with_x("1.7976931348623159e308")],
];
const READABLE: Array<[string, Body]> = [
  ["a surrogate pair as two escapes", with_x('"\\ud83d\\ude00"')],
  ["a lone high surrogate escape", with_x('"\\ud800"')],
  ["a lone low surrogate escape", with_x('"\\uDC00"')],
  ["a high surrogate escape before a letter", with_x('"\\ud800\\u0041"')],
  ["surrogate escapes in the wrong order", with_x('"\\udc00\\ud800"')],
  ["a lone surrogate escape in a key", encoder.encode('{"\\ud800":1,' + ending.slice(1) + "}")],
  ["a lone surrogate escape deep inside", with_x('[{"y":["\\ud83d"]}]')],
  ["an escaped backslash before u and hex digits", with_x('"\\\\ud800 1e400"')],
  ["the largest double", with_x("1.7976931348623157e308")],
  ["a number that underflows to zero", with_x("1e-400")],
  ["a byte order mark before the value", new Uint8Array([0xef, 0xbb, 0xbf, ...encoder.encode(ending + "}")])],
  ["the code alone", encoder.encode(ending + "}")],
];
const BODIES = [
  ...UNREADABLE.map(([name, bytes]) => ({ name, bytes, readable: false })),
  ...READABLE.map(([name, bytes]) => ({ name, bytes, readable: true })),
];

// Texts of a list's first entry, each a JSON string literal, and what they read as: half a surrogate
// pair costs its own character alone, read as U+FFFD, as the native core reads it.
const HALF_PAIRS: Array<[string, string, string]> = [
  ["a pair", '"\\ud83d\\ude00"', "\u{1F600}"],
  ["a lone high", '"a\\ud83db"', "a\uFFFDb"],
  ["a lone low", '"a\\udc00b"', "a\uFFFDb"],
  ["a lone high in capitals", '"\\uDBFF"', "\uFFFD"],
  ["a high before a letter's escape", '"\\ud83d\\u0041"', "\uFFFDA"],
  ["a high before another escape", '"\\ud83d\\n"', "\uFFFD\n"],
  ["a high at the end of the text", '"花\\ud83d"', "花\uFFFD"],
  ["a reversed pair", '"\\ude00\\ud83d"', "\uFFFD\uFFFD"],
  ["two highs before a low", '"\\ud800\\ud83d\\ude00"', "\uFFFD\u{1F600}"],
  ["an escaped reverse solidus before u", '"\\\\ud800"', "\\ud800"],
  ["an escaped reverse solidus, then a lone high", '"\\\\\\ud800"', "\\\uFFFD"],
];

let host: ReturnType<typeof install_fake_native_host> | undefined;

async function failure_of(call: Promise<unknown>): Promise<RequestError> {
  try {
    await call;
  } catch (error) {
    return error as RequestError;
  }
  throw new Error("expected a failure");
}

afterEach(() => {
  host?.remove();
  host = undefined;
});

describe("a service body read as the native core reads it", () => {
  it.each(BODIES)("$name: read as JSON only where the core reads it", ({ bytes, readable }) => {
    if (readable) expect(parse_service_json(bytes)).toMatchObject({ code: "ACCOUNT_DELETED" });
    else expect(() => parse_service_json(bytes)).toThrow();
  });

  it.each(BODIES)("$name: the page ends the account only when the core would", async ({ bytes, readable }) => {
    host = install_fake_native_host({
      native_request: () => ({ status: 403, contentType: "application/json", bytes }),
    });
    let cleared = false;
    const heard = () => (cleared = true);
    window.addEventListener(ACCOUNT_CLEARED_EVENT, heard);
    const request = RequestClient({ fetchImpl: native_fetch_adapter() });
    const failure = await failure_of(request("/me"));
    window.removeEventListener(ACCOUNT_CLEARED_EVENT, heard);
    expect(failure.code).toBe(readable ? "ACCOUNT_DELETED" : undefined);
    expect(cleared).toBe(readable);
  });

  it.each(BODIES)("$name: read in a browser as in the application", async ({ bytes, readable }) => {
    const request = RequestClient({ fetchImpl: async () => new Response(bytes, { status: 503 }) });
    const failure = await failure_of(request("/tasks"));
    expect(failure.code).toBe(readable ? "ACCOUNT_DELETED" : undefined);
  });

  it.each(HALF_PAIRS)("%s: read in its own text, the rest of the list as it stands", (_name, literal, read) => {
    const body = encoder.encode(`[{"id":"t1","result":${literal}},{"id":"t2","result":"成果"}]`);
    expect(parse_service_json(body)).toEqual([
      { id: "t1", result: read },
      { id: "t2", result: "成果" },
    ]);
  });

  it("reads half a surrogate pair in a key as U+FFFD too", () => {
    expect(parse_service_json(encoder.encode('{"\\ud800":1,"a\\udfff":2,"b":3}'))).toEqual({
      "\uFFFD": 1,
      "a\uFFFD": 2,
      b: 3,
    });
  });

  it("refuses a good read whose body the core would not read, rather than showing it", async () => {
    const bytes = encoder.encode('[{"id":"t1","created":1e400}]');
    const request = RequestClient({ fetchImpl: async () => new Response(bytes, { status: 200 }) });
    await expect(request("/tasks")).rejects.toMatchObject({ message: "连接暂时中断，请检查网络后重试。" });
  });
});
