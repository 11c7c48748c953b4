import { action_key, positioning_key, read_pending_action, read_pending_positioning } from "./workflow_card_storage";

afterEach(() => sessionStorage.clear());

describe("the card's stored writes", () => {
  const action = { action: "select_topic", id: "w1", expectedVersion: 3, idem: "i", taskId: "t", topicId: "x" };

  it.each([
    ["a valid action", action, true],
    ["another workflow's action", { ...action, id: "w2" }, false],
    ["a version that is not whole", { ...action, expectedVersion: 3.5 }, false],
    ["an action without idem", { ...action, idem: 1 }, false],
  ])("%s counts: %s", (_name, record, counts) => {
    sessionStorage.setItem(action_key("a", "w1"), JSON.stringify(record));
    expect(read_pending_action("a", "w1") !== undefined).toBe(counts);
  });

  it("a positioning counts only with its texts", () => {
    const record = {
      profileId: "p",
      platformAccountId: "q",
      sourceTaskId: "t",
      variant: "reach",
      expectedVersion: 0,
      idem: "i",
    };
    sessionStorage.setItem(positioning_key("a", "w1"), JSON.stringify(record));
    expect(read_pending_positioning("a", "w1")).toEqual(record);
    sessionStorage.setItem(positioning_key("a", "w1"), JSON.stringify({ ...record, variant: null }));
    expect(read_pending_positioning("a", "w1")).toBeUndefined();
    sessionStorage.setItem(positioning_key("a", "w1"), "{");
    expect(read_pending_positioning("a", "w1")).toBeUndefined();
  });
});
