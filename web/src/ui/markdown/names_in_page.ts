// Named character references decoded by the page's HTML parser for the reader in the worker
// (`named_references.ts`), exactly as an element decodes `&name;` alone. The worker finds the names
// a text holds; the page parses them in one go (a turn's share at a time), as one text parted by a
// character that no reference stands for, and keeps those that name a character for every later
// text. The page never walks a text itself.

// A private-use character: no reference stands for it, and the parser keeps it as it is.
const APART = "\uE000";

// Every name decoded so far that names a character: at most the HTML's table of them.
const known = new Map<string, string>();
let parser: HTMLElement | undefined;

/** Each of `names` decoded into `decoded`: the text `&name;` stands for, or false where it names
 *  no character. */
export function decode_names_in_page(
  names: readonly string[],
  decoded = new Map<string, string | false>(),
): Map<string, string | false> {
  const unknown: string[] = [];
  for (const name of names) {
    const value = known.get(name);
    if (value === undefined) unknown.push(name);
    else decoded.set(name, value);
  }
  if (unknown.length === 0) return decoded;
  parser ??= document.createElement("i");
  parser.innerHTML = unknown.map((name) => `&${name};`).join(APART);
  const texts = parser.textContent!.split(APART);
  parser.textContent = "";
  unknown.forEach((name, index) => {
    const text = texts[index];
    // A text still ending in `;` names nothing: the parser left it as it is, or decoded only a name
    // it begins with, which needs no `;` (`&notit;` is `¬it;`). Only `&semi;` stands for a `;`.
    const value = text.endsWith(";") && name !== "semi" ? false : text;
    decoded.set(name, value);
    if (value !== false) known.set(name, value);
  });
  return decoded;
}
