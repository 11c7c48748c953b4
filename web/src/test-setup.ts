import "@testing-library/jest-dom/vitest";
import { OPERATION_TABLE } from "./app/operation_table";
import { register_shell_operations } from "./shell";

// A test's shell carries the areas' operations, as the page's shells do. (The views are registered
// by the tests that render the application, through `app`.)
register_shell_operations(OPERATION_TABLE);

// jsdom has no layout: scrolling an element into view has nothing to do there.
if (!Element.prototype.scrollIntoView) Element.prototype.scrollIntoView = () => {};
// Nor can the window scroll; jsdom only reports that it cannot.
window.scrollTo = () => {};
