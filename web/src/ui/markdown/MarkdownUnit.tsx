import { memo } from "react";
import type { Components } from "react-markdown";
import type { Cut, DrawnBlock } from "./document_model";
import { draw_unit } from "./unit_drawing";

// Images render nothing and links render as their plain text, with no target to follow.
const components: Components = {
  img: () => null,
  a: ({ children }) => <>{children}</>,
};

/** The components a Markdown text is drawn with: the caller's, but images never render. */
export function safe_components(elements?: Components): Components {
  return elements ? { ...components, ...elements, img: components.img } : components;
}

/** One unit of a text, read whole or a piece at a time: drawn again only when the drawing of the
 *  piece it is in or of the piece before it, the text's cut or the components change. */
export const MarkdownUnit = memo(function MarkdownUnit({
  text,
  cut,
  unit,
  blocks,
  before,
  drawn,
}: {
  text: string;
  cut: Cut;
  unit: number;
  blocks: readonly DrawnBlock[];
  /** The drawing of the piece of the unit before, where it is read: the spacing at the seam. */
  before?: readonly DrawnBlock[];
  drawn: Components;
}) {
  return draw_unit(text, cut, unit, blocks, before, drawn);
});
