import { parse_service_json } from "./service_json";

// The reply form of `native_request` and the lifecycle commands: status, content type and the body.
// The native core writes the body as an array of byte values; the page holds it as bytes.
export type NativeResponse = { status: number; contentType: string; bytes: Uint8Array<ArrayBuffer> };

// An answer checked where it enters, or undefined. The bridge hands a body over as a Uint8Array when
// it read the core's exact form; any other array (the bridge's plain JSON reading, the fakes) is
// checked byte by byte and converted once here.
export function native_response_from(value: unknown): NativeResponse | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const reply = value as { status?: unknown; contentType?: unknown; bytes?: unknown };
  if (!Number.isInteger(reply.status) || typeof reply.contentType !== "string") return undefined;
  const { bytes } = reply;
  // A Uint8Array of any realm (the fakes' encoders may come from another one).
  if (ArrayBuffer.isView(bytes) && (bytes as Uint8Array)[Symbol.toStringTag] === "Uint8Array") {
    return { status: reply.status as number, contentType: reply.contentType, bytes: bytes as Uint8Array<ArrayBuffer> };
  }
  if (!Array.isArray(bytes) || !bytes.every((byte) => Number.isInteger(byte) && byte >= 0 && byte <= 255)) {
    return undefined;
  }
  return { status: reply.status as number, contentType: reply.contentType, bytes: Uint8Array.from(bytes) };
}

// The body parsed as JSON as the native core reads it; throws when it is not.
export function parse_native_body(reply: NativeResponse): unknown {
  return parse_service_json(reply.bytes);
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
  return { status, contentType: "application/json", bytes: new TextEncoder().encode(JSON.stringify(body)) };
}
