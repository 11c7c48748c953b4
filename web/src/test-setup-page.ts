// The page the tests that render it share: jsdom with what it lacks, the areas' shell operations, and
// the Markdown reader in the test's own thread.
import "@testing-library/jest-dom/vitest";
import { configure } from "@testing-library/react";
import { HANG_LIMIT_MS } from "../../tests/service/hang_limit.js";
import { OPERATION_TABLE } from "./app/operation_table";
import { register_shell_operations } from "./shell";
import { replace_markdown_reader } from "./ui/markdown/reading";
import { in_thread_reader } from "./ui/markdown/testing/in_thread_reader";

// A test's shell carries the areas' operations, as the page's shells do. (The views are registered
// by the tests that render the application, through `app`.)
register_shell_operations(OPERATION_TABLE);

// jsdom has no layout: scrolling an element into view has nothing to do there.
if (!Element.prototype.scrollIntoView) Element.prototype.scrollIntoView = () => {};
// Nor can the window scroll; jsdom only reports that it cannot.
window.scrollTo = () => {};

// jsdom runs no worker: the Markdown reader answers in the test's own thread.
replace_markdown_reader(in_thread_reader());

// A test waits for what it looks for (findBy..., waitFor) until it comes; the limit only ends a
// hung test, so a loaded machine never meets it.
configure({ asyncUtilTimeout: HANG_LIMIT_MS });
