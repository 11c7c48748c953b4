// The idempotency key of a revision: the same text keeps its key, so a resend after a lost reply
// is recognised by the service; a changed text draws a new one.
export type RevisionMemory = { text: string; key: string } | null;

export function revision_key(memory: RevisionMemory, text: string, draw: () => string): { text: string; key: string } {
  return memory !== null && memory.text === text ? memory : { text, key: draw() };
}
