// Stands in for `property-information` (the build aliases it here) in the Markdown renderer,
// whose only user is the step that turns the HTML tree into React elements. Our Markdown makes
// HTML elements only: raw HTML is shown as text and nothing makes SVG. The Markdown-to-HTML step
// gives them few properties, all camel-cased: HTML ones (`className`, `href`, `checked`, `start`,
// `align`, ...) keep their name in React, `aria*` ones become `aria-*` attributes and `data*` ones
// `data-*` attributes. The package's full HTML and SVG tables (about 20 KB) answer the same for
// these names.

type Space = "html" | "svg";

export type Schema = { space: Space };

// The fields the renderer reads: a property with a `space` is passed to React by its property
// name, one without by its attribute name; arrays are joined with commas or spaces.
export type Info = {
  property: string;
  attribute: string;
  space: Space | undefined;
  commaSeparated: boolean;
};

export const html: Schema = { space: "html" };
export const svg: Schema = { space: "svg" };

// React names that differ from the property name; none of them is made from Markdown.
export const hastToReact: Record<string, string> = {};

const ARIA = /^aria[A-Z]/;
const DATA = /^data[A-Z]/;

export function find(schema: Schema, name: string): Info {
  const info = (attribute: string, space: Space | undefined): Info => ({
    property: name,
    attribute,
    space,
    commaSeparated: false,
  });
  if (ARIA.test(name)) return info("aria-" + name.slice(4).toLowerCase(), undefined);
  if (DATA.test(name)) return info("data" + name.slice(4).replace(/[A-Z]/g, (c) => "-" + c.toLowerCase()), undefined);
  return info(name, schema.space);
}
