// Named character references decoded by the page's HTML parser for the reader in the worker
// (`named_references.ts`), exactly as a DOM element decodes `&name;` alone: many names are parsed in
// one go, each in an element of its own so that none runs into the next.

/** Names decoded in one turn of the page, few enough to parse in well under a frame. */
export const NAMES_PER_TURN = 500;

let parser: HTMLElement | undefined;

/** Each of `names` decoded into `decoded`: the text `&name;` stands for, or false where it names
 *  no character. */
export function decode_names_in_page(
  names: readonly string[],
  decoded = new Map<string, string | false>(),
): Map<string, string | false> {
  parser ??= document.createElement("i");
  parser.innerHTML = names.map((name) => `<span>&${name};</span>`).join("");
  names.forEach((name, index) => {
    const text = parser!.children[index].textContent!;
    // A text still ending in `;` names nothing: the parser left it as it is, or decoded only a name
    // it begins with, which needs no `;` (`&notit;` is `¬it;`). Only `&semi;` stands for a `;`.
    decoded.set(name, text.endsWith(";") && name !== "semi" ? false : text);
  });
  return decoded;
}
