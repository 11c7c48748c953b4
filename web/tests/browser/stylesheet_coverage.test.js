// Every class and id the stylesheet owes a rule (listed in styled_selectors.txt) has one in
// src/styles; a class placed in the markup but never styled shows the generic look unnoticed.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { fileURLToPath } from "node:url";

const styles_dir = fileURLToPath(new URL("../../src/styles/", import.meta.url));

/** The selector text before each block of a stylesheet, comments and at-rules left out. */
export function selector_texts(css) {
  const without_comments = css.replace(/\/\*[\s\S]*?\*\//g, "");
  return [...without_comments.matchAll(/([^{}]+)\{/g)]
    .map((match) => match[1].trim())
    .filter((text) => !text.startsWith("@"));
}

/** True when a selector names the token (`.name` or `#name`) whole, not as the start of a longer name. */
export function names_token(selector, token) {
  const escaped = token.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  return new RegExp(`${escaped}(?![\\w-])`).test(selector);
}

const required = readFileSync(new URL("./styled_selectors.txt", import.meta.url), "utf8")
  .split("\n")
  .map((line) => line.trim())
  .filter((line) => /^[.#][a-z]/.test(line));

const selectors = readdirSync(styles_dir)
  .filter((name) => name.endsWith(".css"))
  .flatMap((name) => selector_texts(readFileSync(join(styles_dir, name), "utf8")));

describe("stylesheet coverage", () => {
  it("reads the area stylesheets and the full list of required selectors", () => {
    assert.ok(selectors.length > 1000);
    assert.ok(required.length > 390);
    assert.deepEqual(
      required.filter((token) => !/^[.#][a-z][a-z0-9-]*$/.test(token)),
      [],
    );
  });

  it("gives every required class and id a rule", () => {
    const missing = required.filter((token) => !selectors.some((selector) => names_token(selector, token)));
    assert.deepEqual(missing, []);
  });

  it("does not count a longer name or a commented-out rule as the required one", () => {
    assert.equal(names_token(".corvala-shell .cv-page-sections-extra", ".cv-page-sections"), false);
    assert.equal(names_token(".corvala-shell .cv-page-sections > nav", ".cv-page-sections"), true);
    assert.equal(names_token("#selected-enrollment", "#selected-enrollment"), true);
    assert.deepEqual(selector_texts("/* .a { } */ .b { color: red; } @media (x) { .c { top: 0 } }"), [".b", ".c"]);
  });
});
