import { check_printed, guard_printed } from "./ui/testing/printed";

// A test fails on what React or the page prints that it did not expect. Registered before the page's
// set-up, so that its check runs after the testing library's unmount, and sees what that prints.
guard_printed();
afterEach(check_printed);
afterAll(check_printed);

// A test file of logic alone says so (`// @vitest-environment node`) and runs without a page, and so
// without the page's set-up: a page and the modules below cost each file one or two seconds.
if (typeof document !== "undefined") await import("./test-setup-page");
