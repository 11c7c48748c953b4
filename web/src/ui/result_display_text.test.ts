// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { result_display_text } from "./result_display_text";

describe("result_display_text of a text read again and again", () => {
  afterEach(() => vi.restoreAllMocks());

  it("prepares a text once for each title, and a changed text anew", () => {
    const text = "# 口播稿\n正文\n\n## 新手盲区提醒\n\n1. 1、要点\n";
    const searches = vi.spyOn(String.prototype, "lastIndexOf");
    const shown = ["口播稿", undefined, "口播稿", undefined].map((title) => result_display_text(text, title));
    expect(shown).toEqual([
      "正文\n\n## 新手盲区提醒\n\n1. 要点\n",
      "# 口播稿\n正文\n\n## 新手盲区提醒\n\n1. 要点\n",
      "正文\n\n## 新手盲区提醒\n\n1. 要点\n",
      "# 口播稿\n正文\n\n## 新手盲区提醒\n\n1. 要点\n",
    ]);
    expect(searches).toHaveBeenCalledTimes(2);

    // The same characters in a new string, as a poll brings them, are not prepared again.
    expect(result_display_text([text].join(""), "口播稿")).toBe(shown[0]);
    expect(searches).toHaveBeenCalledTimes(2);
    expect(result_display_text(text + "2. 2．先\n", "口播稿")).toBe("正文\n\n## 新手盲区提醒\n\n1. 要点\n2. 先\n");
    expect(searches).toHaveBeenCalledTimes(3);
  });
});
