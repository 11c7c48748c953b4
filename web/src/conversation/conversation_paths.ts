// The page paths of the conversation view: the history list, and one thread per conversation.
export const CONVERSATION_LIST = "/conversations";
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
