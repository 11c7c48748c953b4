// The page's font stack on the Linux build: every family named before the first one that holds
// Chinese glyphs is installed. The engine resolves the families of the list in order for each new
// size and weight until one has the glyph, and a family that is not installed costs a fontconfig
// match each time: with other platforms' fonts first, that was most of a Chinese page's first drawing.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { describe, it } from "node:test";

const foundation = readFileSync(new URL("../../src/styles/foundation.css", import.meta.url), "utf8");

/** The families of the first `font-family` of the `:root` rule, in order, without quotes. */
export function root_font_families(css) {
  const root = css.replace(/\/\*[\s\S]*?\*\//g, "").match(/:root\s*\{([^}]*)\}/);
  const declaration = root?.[1].match(/font-family:([^;]*);/);
  if (!declaration) return [];
  return declaration[1].split(",").map((family) => family.trim().replace(/^"(.*)"$/, "$1"));
}

/** The installed font families that match a fontconfig pattern. */
const families_matching = (pattern) =>
  execFileSync("fc-list", [pattern, "family"], { encoding: "utf8" })
    .split("\n")
    .flatMap((line) => line.split(","))
    .filter((name) => name !== "");

const fc_pattern_text = (family) => family.replace(/[-:,\\]/g, "\\$&");
const installed = (family) => families_matching(fc_pattern_text(family)).includes(family);
const holds_chinese = (family) => families_matching(`${fc_pattern_text(family)}:charset=4e2d`).includes(family);

describe("the font stack", () => {
  const families = root_font_families(foundation);

  it("reads the screen stack of the stylesheet, not the printed one", () => {
    assert.ok(families.length > 1);
    assert.equal(families.at(-1), "sans-serif");
  });

  it("reaches an installed family with Chinese glyphs before any family that is not installed", () => {
    const first_chinese = families.findIndex(holds_chinese);
    assert.ok(first_chinese >= 0, `no family of ${families.join(", ")} holds Chinese glyphs here`);
    assert.deepEqual(
      families.slice(0, first_chinese).filter((family) => !installed(family)),
      [],
      "families tried before the Chinese one but not installed",
    );
  });
});
