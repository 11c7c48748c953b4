export type DecodedNativeAnswer = { status: number; contentType: string; bytes: Uint8Array };

// The answer read into a Uint8Array body, or undefined when the text is not in the exact form. The
// text may come as pieces, read as if joined.
export function decode_native_answer(
  text: string | readonly string[],
  pause: () => Promise<void>,
): Promise<DecodedNativeAnswer | undefined>;
