import { Fragment, memo } from "react";
import type { Components } from "react-markdown";
import type { Cut, DrawnBlock } from "./document_model";
import { as_children, html_tree_to_react } from "./html_to_react";
import { unit_tree } from "./unit_drawing";

// Images render nothing and links render as their plain text, with no target to follow.
const components: Components = {
  img: () => null,
  a: as_children,
};

/** The components a Markdown text is drawn with: the caller's, but images never render. */
export function safe_components(elements?: Components): Components {
  return elements ? { ...components, ...elements, img: components.img } : components;
}

const SEAM = "cv-unit-seam";

/** One unit of a text, read whole or a piece at a time: drawn again only when the drawing of the
 *  piece it is in or of the piece before it, the text's cut or the components change. The unseen
 *  copy of the block before it (`unit_tree`) comes and goes with the drawing of the unit before, so
 *  it is drawn apart: the unit's own blocks keep their elements, and a selection in them its place.
 *  With `placed`, what is drawn tells where it is in the text (`selection/drawn_places.ts`). */
export const MarkdownUnit = memo(function MarkdownUnit({
  text,
  cut,
  unit,
  blocks,
  before,
  drawn,
  placed = false,
}: {
  text: string;
  cut: Cut;
  unit: number;
  blocks: readonly DrawnBlock[];
  /** The drawing of the piece of the unit before, where it is read: the spacing at the seam. */
  before?: readonly DrawnBlock[];
  drawn: Components;
  placed?: boolean;
}) {
  const { children } = unit_tree(text, cut, unit, blocks, before);
  const [first] = children;
  const classes = first?.type === "element" ? first.properties.className : undefined;
  const seam = Array.isArray(classes) && classes.includes(SEAM);
  // The seam and the line end after it.
  const own = seam ? children.slice(2) : children;
  return (
    <>
      <Fragment key="seam">
        {seam ? html_tree_to_react({ type: "root", children: children.slice(0, 2) }, drawn) : null}
      </Fragment>
      <Fragment key="own">{html_tree_to_react({ type: "root", children: own }, drawn, placed)}</Fragment>
    </>
  );
});
