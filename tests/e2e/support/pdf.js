// What a saved PDF gives back as text: each line of the result exactly, and no font drawn as Type 3
// glyph pictures (whose text copies and searches as garbage).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";

/** Asserts that `pdftotext` of `pdf` holds every one of `lines` and `pdffonts` lists no Type 3 font. */
export function assertTextKept(pdf, lines) {
  const text = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
  for (const line of lines) assert.ok(text.includes(line), `the PDF's text holds "${line}"; it reads:\n${text}`);
  const fonts = execFileSync("pdffonts", [pdf], { encoding: "utf8" });
  assert.doesNotMatch(fonts, /Type 3/, `every font is embedded as an outline font:\n${fonts}`);
}
