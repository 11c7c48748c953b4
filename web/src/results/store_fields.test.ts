// @vitest-environment node
import { describe, expect, it } from "vitest";
import { missingStoreFields } from "./store_fields";

describe("missing store fields", () => {
  it.each([
    ["a complete profile", { industry: "花店", city: "成都", priceRange: "100元" }, []],
    [
      "a blank city and a price that is no text",
      { industry: "花店", city: "  ", priceRange: 100 },
      ["门店所在城市", "顾客一次消费的大致金额"],
    ],
    ["no data at all", null, ["门店主要做什么生意", "门店所在城市", "顾客一次消费的大致金额"]],
  ])("%s", (_, data, missing) => {
    expect(missingStoreFields(data)).toEqual(missing);
  });
});
