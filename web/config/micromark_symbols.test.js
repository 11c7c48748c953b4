// @vitest-environment node
import { describe, expect, it } from "vitest";
import { with_symbols_inlined } from "./micromark_symbols.ts";

const IMPORT = 'import { codes, constants } from "micromark-util-symbol";\n';

describe("micromark's symbols written as their values", () => {
  it.each([
    ["a member of each table", "const a = codes.space, b = constants.tabSize;", "const a = 32, b = 4;"],
    ["a member in a template", "`{1,${constants.linkReferenceSizeMax}}`", "`{1,${999}}`"],
    [
      "another object's member of the same name",
      "const a = codes.tilde + other.codes.space;",
      "const a = 126 + other.codes.space;",
    ],
  ])("writes %s as its value and leaves the import out", (_, code, inlined) => {
    expect(with_symbols_inlined(IMPORT + code, "a.js")).toBe("\n" + inlined);
  });

  it("writes the members of tables imported in two statements", () => {
    const code = 'import { codes } from "micromark-util-symbol";\nimport { constants } from "micromark-util-symbol";\n';
    expect(with_symbols_inlined(code + "f(codes.space, constants.tabSize);", "a.js")).toBe("\n\nf(32, 4);");
  });

  it.each([
    ["a table taken apart", "const { tabSize } = constants;", /constants is used whole/],
    ["a table passed whole", "use(codes);", /codes is used whole/],
    ["a member the table lacks", "const a = codes.nothing;", /codes has no nothing/],
    ["the module imported whole", 'import * as symbols from "micromark-util-symbol";', /imported other than/],
  ])("refuses %s", (_, code, error) => {
    expect(() => with_symbols_inlined(IMPORT + code, "a.js")).toThrow(error);
  });

  it("leaves a module that imports none of them as it is", () => {
    const code = "const codes = { space: 1 };\nconst a = codes.space;";
    expect(with_symbols_inlined(code, "a.js")).toBe(code);
  });
});
