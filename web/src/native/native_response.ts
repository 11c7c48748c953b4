// The reply form of `native_request` and the lifecycle commands: status, content type and the
// body as an array of byte values.
export type NativeResponse = { status: number; contentType: string; bytes: number[] };

export function is_native_response(value: unknown): value is NativeResponse {
  if (typeof value !== "object" || value === null) return false;
  const reply = value as Partial<NativeResponse>;
  return (
    Number.isInteger(reply.status) &&
    typeof reply.contentType === "string" &&
    Array.isArray(reply.bytes) &&
    reply.bytes.every((byte) => Number.isInteger(byte) && byte >= 0 && byte <= 255)
  );
}

const strict_utf8 = new TextDecoder("utf-8", { fatal: true });

// The body parsed as UTF-8 JSON; throws when it is neither.
export function parse_native_body(reply: NativeResponse): unknown {
  return JSON.parse(strict_utf8.decode(new Uint8Array(reply.bytes)));
}

// The body parsed as JSON, or undefined when it cannot be read.
export function try_parse_native_body(reply: NativeResponse): unknown {
  try {
    return parse_native_body(reply);
  } catch {
    return undefined;
  }
}

export function json_native_response(status: number, body: unknown): NativeResponse {
  return {
    status,
    contentType: "application/json",
    bytes: Array.from(new TextEncoder().encode(JSON.stringify(body))),
  };
}
