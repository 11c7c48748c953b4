export type DecodedNativeAnswer = { status: number; contentType: string; bytes: Uint8Array };

// The marker of a large answer kept by the core: its token, its size in bytes and its digest; a reply's
// also its head, the answer form up to the body (its bytes are then the body's own).
export type HandedOffAnswer = { token: string; size: number; digest: string; head?: string };

export type NativeAnswerSource = {
  read_piece: (token: string) => Promise<Uint8Array | undefined>;
  release: (token: string) => void;
  pause: () => Promise<void>;
  broken: string;
};

// The reader of the core's answers (a text, or a large answer's marker): the value each stands for.
export function native_answer_reader(
  source: NativeAnswerSource,
): (answer: string | HandedOffAnswer) => Promise<unknown>;

// The answer read into a Uint8Array body, or undefined when it is not in the exact form.
export function decode_native_answer(
  answer: string,
  pause: () => Promise<void>,
): Promise<DecodedNativeAnswer | undefined>;
