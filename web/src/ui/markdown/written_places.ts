// Where the characters of a drawn text are written in the text they are drawn from. The drawn
// characters and the written ones are walked together: the text may write a drawn character as a
// character reference or an escape, and holds characters that are not drawn (a block quote's marks
// and a list item's indent on a paragraph's later lines, blanks at a line's end, a code block's
// indent), while the drawing adds direction closers and a note's last blank. The page and the
// reader's worker both walk so, each decoding named references its own way.
import { line_at } from "../plain_text/line_ends";
import type { Side } from "../selection/selection_points";

/** How a drawn text is drawn from the text: running text, a code span's or a code block's code,
 *  text drawn as the plain text it is, or HTML written in the text, drawn as written. */
export type Kind = "text" | "code span" | "code" | "plain" | "written";

/** What the named character reference `&name;` stands for: undefined or false for none. */
export type DecodeName = (name: string) => string | false | undefined;

// A character reference, as the reader takes one: a name, or a decimal or hexadecimal number.
const REFERENCE = /&(?:#[xX]([0-9A-Fa-f]{1,6})|#([0-9]{1,7})|([0-9A-Za-z]{1,31}));/y;
const ESCAPED = /[!-/:-@[-`{-~]/;
// What the text holds around running text that is not drawn: line prefixes, blanks at a line's end.
const NOT_DRAWN = new Set([" ", "\t", ">"]);

// The character a numeric reference stands for, as the reader decodes it.
function numeric(code: number): string {
  const replaced =
    code < 9 ||
    code === 11 ||
    (code > 13 && code < 32) ||
    (code > 126 && code < 160) ||
    (code > 55_295 && code < 57_344) ||
    (code > 64_975 && code < 65_008) ||
    (code & 65_535) === 65_535 ||
    (code & 65_535) === 65_534 ||
    code > 1_114_111;
  return replaced ? "\uFFFD" : String.fromCodePoint(code);
}

// What the reference written at `at` stands for, or null where none is written there.
function reference_at(text: string, at: number, decode: DecodeName): { written: number; stands_for: string } | null {
  REFERENCE.lastIndex = at;
  const found = REFERENCE.exec(text);
  if (!found) return null;
  const [written, hexadecimal, decimal, name] = found;
  const stands_for = name ? decode(name) : numeric(hexadecimal ? parseInt(hexadecimal, 16) : Number(decimal));
  return stands_for ? { written: written.length, stands_for } : null;
}

const is_line_end = (char: string | undefined) => char === "\n" || char === "\r";

const line_starts_at = (drawn: string, into: number) =>
  into === 0 || (is_line_end(drawn[into - 1]) && !(drawn[into - 1] === "\r" && drawn[into] === "\n"));

/** The walk of the characters `drawn`, drawn from `text` as `kind` draws (`decode` tells what a named
 *  reference stands for): where in `text` the point `upto` characters into them falls, they being
 *  drawn from `from` on. A selection's start falls just before the character drawn there is written,
 *  its end just after the one before it. */
export function written_walk(text: string, drawn: string, kind: Kind, decode: DecodeName) {
  // How many characters written at `at` draw the drawn characters at `into`, and how many of those
  // they draw; null where what is written there draws something else.
  const step = (at: number, into: number): [number, number] | null => {
    if (kind === "text") {
      const reference = text[at] === "&" ? reference_at(text, at, decode) : null;
      if (reference && drawn.startsWith(reference.stands_for, into))
        return [reference.written, reference.stands_for.length];
      if (text[at] === "\\" && ESCAPED.test(text[at + 1] ?? "") && drawn[into] === text[at + 1]) return [2, 1];
    }
    // A code span draws its line ends as blanks, and in a table cell a `\|` as the `|` it escapes.
    if (kind === "code span" && drawn[into] === " " && is_line_end(text[at])) {
      return [text.startsWith("\r\n", at) ? 2 : 1, 1];
    }
    if (kind === "code span" && drawn[into] === "|" && text.startsWith("\\|", at)) return [2, 1];
    return text[at] === drawn[into] ? [1, 1] : null;
  };
  // Where the drawn character at `into` is written at or after `at`, past characters not drawn; null
  // where it is drawn from no character (a direction closer, a note's last blank).
  const written_from = (at: number, into: number): number | null => {
    for (let ahead = at; ; ahead += 1) {
      if (step(ahead, into)) return ahead;
      if (kind === "code" || kind === "plain" || !NOT_DRAWN.has(text[ahead])) return null;
    }
  };
  return (from: number, upto: number, side: Side): number => {
    let at = from;
    // A code block's line drawn from `into` is the end of its line written from `at`: what goes
    // before is the line's indent and its containers' marks.
    const align = (into: number) => {
      if (kind !== "code" || !line_starts_at(drawn, into)) return;
      let end = into;
      while (end < drawn.length && !is_line_end(drawn[end])) end += 1;
      at = Math.max(at, line_at(text, at).end - (end - into));
    };
    for (let into = 0; into < upto;) {
      align(into);
      const found = written_from(at, into);
      if (found === null) {
        into += 1;
        continue;
      }
      const [written, made] = step(found, into)!;
      at = found + written;
      into += made;
    }
    if (side === "end" || upto >= drawn.length) return at;
    align(upto);
    return written_from(at, upto) ?? at;
  };
}
