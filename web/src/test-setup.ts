// A test file of logic alone says so (`// @vitest-environment node`) and runs without a page, and so
// without the page's set-up: a page and the modules below cost each file one or two seconds.
if (typeof document !== "undefined") await import("./test-setup-page");

export {};
