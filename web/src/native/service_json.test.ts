import { afterEach, describe, expect, it } from "vitest";
import { ACCOUNT_CLEARED_EVENT } from "./local_data";
import { native_fetch_adapter } from "./native_fetch_adapter";
import { RequestClient } from "./request_client";
import type { RequestError } from "./request_error";
import { parse_service_json } from "./service_json";
import { install_fake_native_host } from "./testing/fake_native_host";

const encoder = new TextEncoder();
const ending = '{"code":"ACCOUNT_DELETED","error":"账号已注销"';

// Bodies the native core reads as no JSON (so they end nothing), and bodies it reads; each holds the
// code that ends the account.
const BODIES: Array<{ name: string; bytes: Uint8Array<ArrayBuffer>; readable: boolean }> = [
  {
    name: "invalid UTF-8 inside a string",
    bytes: new Uint8Array([...encoder.encode(ending + ',"x":"a'), 0xff, ...encoder.encode('"}')]),
    readable: false,
  },
  {
    name: "a cut UTF-8 sequence inside a string",
    bytes: new Uint8Array([...encoder.encode(ending + ',"x":"'), 0xe8, 0xb4, ...encoder.encode('"}')]),
    readable: false,
  },
  {
    name: "a UTF-8 encoded surrogate",
    bytes: new Uint8Array([...encoder.encode(ending + ',"x":"'), 0xed, 0xa0, 0x80, ...encoder.encode('"}')]),
    readable: false,
  },
  { name: "a lone high surrogate escape", bytes: encoder.encode(ending + ',"x":"\\ud800"}'), readable: false },
  { name: "a lone low surrogate escape", bytes: encoder.encode(ending + ',"x":"\\uDC00"}'), readable: false },
  {
    name: "a high surrogate escape before a letter",
    bytes: encoder.encode(ending + ',"x":"\\ud800\\u0041"}'),
    readable: false,
  },
  {
    name: "surrogate escapes in the wrong order",
    bytes: encoder.encode(ending + ',"x":"\\udc00\\ud800"}'),
    readable: false,
  },
  {
    name: "a lone surrogate escape in a key",
    bytes: encoder.encode('{"\\ud800":1,' + ending.slice(1) + "}"),
    readable: false,
  },
  {
    name: "a lone surrogate escape deep inside",
    bytes: encoder.encode(ending + ',"x":[{"y":["\\ud83d"]}]}'),
    readable: false,
  },
  { name: "the number 1e400", bytes: encoder.encode(ending + ',"x":1e400}'), readable: false },
  { name: "the number -1E+400", bytes: encoder.encode(ending + ',"x":-1E+400}'), readable: false },
  {
    name: "an integer of 400 digits",
    bytes: encoder.encode(ending + ',"x":1' + "0".repeat(400) + "}"),
    readable: false,
  },
  {
    name: "a number just past the largest double",
    bytes: encoder.encode(ending + ',"x":1.7976931348623159e308}'),
    readable: false,
  },
  { name: "a surrogate pair as two escapes", bytes: encoder.encode(ending + ',"x":"\\ud83d\\ude00"}'), readable: true },
  {
    name: "an escaped backslash before u and hex digits",
    bytes: encoder.encode(ending + ',"x":"\\\\ud800 1e400"}'),
    readable: true,
  },
  { name: "the largest double", bytes: encoder.encode(ending + ',"x":1.7976931348623157e308}'), readable: true },
  { name: "a number that underflows to zero", bytes: encoder.encode(ending + ',"x":1e-400}'), readable: true },
  {
    name: "a byte order mark before the value",
    bytes: new Uint8Array([0xef, 0xbb, 0xbf, ...encoder.encode(ending + "}")]),
    readable: true,
  },
  { name: "the code alone", bytes: encoder.encode(ending + "}"), readable: true },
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

  it("refuses a good read whose body the core would not read, rather than showing it", async () => {
    const bytes = encoder.encode('[{"id":"t1","created":1e400}]');
    const request = RequestClient({ fetchImpl: async () => new Response(bytes, { status: 200 }) });
    await expect(request("/tasks")).rejects.toMatchObject({ message: "连接暂时中断，请检查网络后重试。" });
  });
});
