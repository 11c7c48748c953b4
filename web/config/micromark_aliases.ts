// Modules of the Markdown parser's packages (micromark and its tree step) that the reader takes in
// place of theirs, named once for the worker's build and for the tests that read Markdown as the
// worker does. The test beside this file fails when the packages that import them stop doing so, or
// take something the stand-in lacks.
import { web_path } from "./web_path";

/** Specifier (a package's, or a file's as its importer names it) -> the module that stands in for it. */
export const MICROMARK_ALIASES: ReadonlyMap<string, string> = new Map([
  // A worker has no document to decode named character references with, and the decoder's form for
  // workers carries a table of every name: the reader looks the names up in what the page decoded
  // for it instead.
  ["decode-named-character-reference", web_path("src/ui/markdown/named_references.ts")],
  // The reader's edits to its events apply to the tail they change, not to the whole list.
  ["micromark-util-edit-map", web_path("src/ui/markdown/edit_map.ts")],
  // The table extension's copy of that list, which it imports by file name: one list of edits serves
  // both. Only that extension names a module so.
  ["./edit-map.js", web_path("src/ui/markdown/edit_map.ts")],
  // The step that finds links written bare searches the tree's texts with a general tree visitor,
  // most of whose code (and a function named for every node it visits) that search does not need.
  ["mdast-util-find-and-replace", web_path("src/ui/markdown/find_and_replace.ts")],
]);
