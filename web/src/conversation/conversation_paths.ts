// The page paths of the conversation view's threads, one per conversation.
const THREAD_PREFIX = "/conversations/";

export function conversation_route(id: string): string {
  return THREAD_PREFIX + encodeURIComponent(id);
}

/** The conversation id of a thread path, else "". */
export function thread_id_of(path: string): string {
  if (!path.startsWith(THREAD_PREFIX)) return "";
  const segment = path.slice(THREAD_PREFIX.length).split("/")[0];
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}
