// @vitest-environment node
import { conversation_route, thread_id_of } from "./conversation_paths";

describe("thread paths", () => {
  it.each(["c1", "a/b", "100%", "会话 1"])("the id %s comes back from its own route", (id) => {
    expect(thread_id_of(conversation_route(id))).toBe(id);
  });

  it.each([
    ["/conversations", ""],
    ["/conversations/", ""],
    ["/home", ""],
    ["/conversations/c1/extra", "c1"],
    ["/conversations/%E0%A4", "%E0%A4"],
  ])("%s reads as the thread %j", (path, id) => {
    expect(thread_id_of(path)).toBe(id);
  });
});
