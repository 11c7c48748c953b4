// A client identifier bound to a request's content: kept while the content stays the same (so a
// resend after an unknown outcome repeats it) and renewed when the content changes or after a
// success.

export interface RequestIdentity {
  id: string;
  content: string;
}

export function freshIdentity(): RequestIdentity {
  return { id: crypto.randomUUID(), content: "" };
}

/** The identity to send `content` with: the same one while the content is unchanged. */
export function identityFor(current: RequestIdentity, content: unknown): RequestIdentity {
  const text = JSON.stringify(content);
  return text === current.content ? current : { id: crypto.randomUUID(), content: text };
}
