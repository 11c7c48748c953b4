import type { NativeResponse } from "./native_response";

// What a fetch answers the request client with: the page's own `Response`, or in the native host the
// core's reply, whose body is bytes already. Those bytes are handed on as they are: an unchanged poll
// then makes no new body (an unchanged answer brings the very bytes decoded before), where a `Response`
// would copy them twice, once made and once read.
export type FetchReply = Response | NativeResponse;

/** A reply as the request client reads it, whichever form it came in. */
export type ReadableReply = {
  status: number;
  ok: boolean;
  /** The media type alone, lower case, without parameters. */
  mediaType: string;
  bytes: () => Promise<Uint8Array>;
  blob: () => Promise<Blob>;
};

function media_type(content_type: string): string {
  return content_type.split(";")[0].trim().toLowerCase();
}

// Told apart by shape, not by class: a test's Response may come from another realm.
function is_native_reply(reply: FetchReply): reply is NativeResponse {
  return typeof (reply as Partial<NativeResponse>).contentType === "string";
}

export function readable_reply(reply: FetchReply): ReadableReply {
  if (!is_native_reply(reply)) {
    return {
      status: reply.status,
      ok: reply.ok,
      mediaType: media_type(reply.headers.get("content-type") ?? ""),
      bytes: async () => new Uint8Array(await reply.arrayBuffer()),
      blob: () => reply.blob(),
    };
  }
  return {
    status: reply.status,
    ok: reply.status >= 200 && reply.status <= 299,
    mediaType: media_type(reply.contentType),
    bytes: async () => reply.bytes,
    blob: async () => new Blob([reply.bytes], { type: reply.contentType }),
  };
}
