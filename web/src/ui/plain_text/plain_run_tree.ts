import type { Element, ElementContent, Properties } from "hast";
import { BLANK_SHOWN } from "../limits";
import { run_parts, type TextRun } from "./plain_runs";

const element = (tagName: string, className: string, children: ElementContent[], properties: Properties = {}) =>
  ({ type: "element", tagName, properties: { className: [className], ...properties }, children }) satisfies Element;

// Drawn characters that begin at `at` in the text (`selection/drawn_places.ts`).
const text_node = (value: string, at: number): ElementContent => ({ type: "text", value, data: { at } });

/** Run `run` of `text` as drawn (class `cv-plain-run`): every blank and line end kept, and of a wide
 *  blank stretch its first `BLANK_SHOWN` characters shown, the rest held unlaid out (the web view's
 *  layout of long blank stretches grows far faster than their length). `shown` gives a part's
 *  characters as drawn. */
export function plain_run_tree(
  text: string,
  run: TextRun,
  properties: Properties = {},
  shown: (part: string) => string = (part) => part,
): Element {
  const children = run_parts(text, run).map((part) =>
    part.blank
      ? element("span", "cv-plain-blank", [
          text_node(text.slice(part.start, part.start + BLANK_SHOWN), part.start),
          element("span", "cv-plain-unlaid", [
            text_node(text.slice(part.start + BLANK_SHOWN, part.end), part.start + BLANK_SHOWN),
          ]),
        ])
      : text_node(shown(text.slice(part.start, part.end)), part.start),
  );
  return element("div", "cv-plain-run", children, properties);
}
