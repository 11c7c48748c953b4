// @vitest-environment node
import { describe, expect, it } from "vitest";
import { character_cut, is_character_boundary } from "./character_boundary";
import { MOST_MARKS } from "../limits";

// Places a cut may or may not fall: the text, the place, whether it is a boundary.
const PLACES: Array<[string, string, number, boolean]> = [
  ["between two letters", "ab", 1, true],
  ["between the halves of a pair", "a😀", 2, false],
  ["before a pair", "a😀", 1, true],
  ["between CR and LF", "a\r\nb", 2, false],
  ["after CRLF", "a\r\nb", 3, true],
  ["between a lone CR and a letter", "a\rb", 2, true],
  ["before a combining mark", "e\u0301", 1, false],
  ["between two combining marks", "a\u0323\u0302", 2, false],
  ["after a letter's marks", "a\u0323\u0302b", 3, true],
  ["before a joiner", "👩\u200d👧", 2, false],
  ["after a joiner", "👩\u200d👧", 3, false],
  ["after a joined family", "👩\u200d👧x", 5, true],
  ["before a variation selector", "❤\ufe0f", 1, false],
  ["before a skin tone", "👍🏽", 2, false],
  ["inside a flag", "🇨🇳", 2, false],
  ["between two flags", "🇨🇳🇯🇵", 4, true],
  ["inside the second of three flags", "🇨🇳🇯🇵🇩🇪", 6, false],
  ["inside a Hangul syllable of jamo", "\u1100\u1161\u11a8", 1, false],
  ["after a lone high surrogate", "\ud83dx", 1, true],
  ["at the text's start", "\u0301", 0, true],
  ["at the text's end", "e\u0301", 2, true],
];

describe("character boundaries", () => {
  it.each(PLACES)("a cut %s (%j at %i) is a boundary: %s", (_, text, at, boundary) => {
    expect(is_character_boundary(text, at)).toBe(boundary);
  });

  it.each(PLACES.filter(([, text]) => text.length > 1))(
    "reads only the characters near the place: %s, in a long text",
    (_, text, at, boundary) => {
      const long = "x".repeat(10_000) + text + "y".repeat(10_000);
      expect(is_character_boundary(long, 10_000 + at)).toBe(boundary);
    },
  );

  it.each([0, 1, 2, 3, 4, 5])("never cuts inside a flag of a long run after %i letters", (letters) => {
    const text = "é".repeat(letters) + "🇨🇳".repeat(MOST_MARKS) + "x";
    const whole = new Set(Array.from(new Intl.Segmenter().segment(text), ({ index }) => index));
    // Each place with a boundary between it and the bound.
    for (let at = 1; at < text.length - 1; at += 1) {
      expect(whole.has(character_cut(text, at, "end", text.length)), `at ${at}`).toBe(true);
      if (at > letters + 4) expect(whole.has(character_cut(text, at, "start", 0)), `at ${at}`).toBe(true);
    }
  });

  it.each([
    ["a letter's marks", "e\u0301\u0302\u0303", 1],
    ["a joined family", "👩\u200d👩\u200d👧\u200d👦", 2],
    ["a flag", "🇨🇳", 3],
  ])("moves a cut inside %s to its start or its end", (_, character, inside) => {
    const text = "ab" + character + "cd";
    expect(character_cut(text, 2 + inside, "start", 0)).toBe(2);
    expect(character_cut(text, 2 + inside, "end", text.length)).toBe(2 + character.length);
  });

  it("pairs a run of flags' letters from the boundary it is told of, reading nothing before it", () => {
    // A lone letter, then a long run of flags: the text's own pairs start at 0, so 4 * k + 2 is inside
    // a flag. Told that 2 is a boundary, the run is paired from there: nothing before 2 was read.
    const text = "🇨" + "🇨🇳".repeat(5_000);
    const at = text.length - 4;
    expect(is_character_boundary(text, at)).toBe(false);
    expect(is_character_boundary(text, at, 2)).toBe(true);
    expect(character_cut(text, at + 1, "start", 0)).toBe(at - 2);
    expect(character_cut(text, at + 1, "start", 0, 2)).toBe(at);
  });

  it("cuts a character longer than it looks through between its marks, never inside a pair", () => {
    const text = "a" + "\u0301".repeat(2 * MOST_MARKS) + "b";
    expect(character_cut(text, MOST_MARKS + 10, "start", 0)).toBe(MOST_MARKS + 10);
    const emoji = "a" + "\u0301".repeat(2 * MOST_MARKS) + "😀";
    const pair = emoji.length - 1;
    expect(character_cut(emoji, pair, "start", 0)).toBe(pair - 1);
    expect(character_cut(emoji, pair, "end", emoji.length)).toBe(pair + 1);
  });
});
