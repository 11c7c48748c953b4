// @vitest-environment node
import { topic_list_data } from "./topic_list";

const topic = {
  topicId: "t1",
  title: "锅底怎么选",
  hook: "先看锅底",
  audience: "附近居民",
  points: ["清汤", "红汤"],
  duration: 30,
  priority: 1,
  reason: "引流",
  category: "reach",
};

describe("topic_list_data", () => {
  it.each([
    ["a complete list", { topics: [topic], categoryCounts: [1, 0, 0] }, true],
    ["an extra data key", { topics: [topic], categoryCounts: [1, 0, 0], note: "x" }, false],
    ["a topic without points", { topics: [{ ...topic, points: undefined }], categoryCounts: [1, 0, 0] }, false],
    ["an unknown category", { topics: [{ ...topic, category: "fun" }], categoryCounts: [1, 0, 0] }, false],
    ["two counts", { topics: [topic], categoryCounts: [1, 0] }, false],
    ["a count that is not whole", { topics: [topic], categoryCounts: [1.5, 0, 0] }, false],
  ])("%s: %s", (_name, data, accepted) => {
    expect(topic_list_data(data) !== undefined).toBe(accepted);
  });
});
