// Stands in for `style-to-object` (the build aliases it here) in the step that turns the HTML tree
// into React elements, which hands it an element's `style` attribute. Our Markdown never gives an
// element one: raw HTML is shown as text, and a table cell's alignment becomes a style without it.
// So the package's full CSS declaration parser (comments, escapes, positions) has nothing to do;
// this reads plain `name: value` declarations, as the renderer asks, through its callback.
export default function style_to_object(style: string, declaration: (property: string, value: string) => void): null {
  for (const part of style.split(";")) {
    const colon = part.indexOf(":");
    const property = part.slice(0, colon).trim();
    const value = part.slice(colon + 1).trim();
    if (colon > 0 && property !== "" && value !== "") declaration(property, value);
  }
  return null;
}
