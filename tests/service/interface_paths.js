// The service paths the interface calls, read from its sources: the first argument of every
// request call (a text, or a constant naming one) and the texts of its path-building functions
// (`*_path`, `*_query`; `is_*_path` only tests a path). A call with a body is a POST, one without a
// GET; a path built by a function is read with GET.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

export const interface_sources = fileURLToPath(new URL("../../web/src/", import.meta.url));

const SERVICE_PATH = String.raw`\/[a-z][a-z0-9-]*(?:\/[a-z0-9-]+)*`;
const REQUEST_CALL = new RegExp(
  String.raw`\b(?:\w*request\w*\(|\.send\(\s*\w+,)\s*(?:"(${SERVICE_PATH})(?:\?[^"]*)?"|([A-Z][A-Z0-9_]*))\s*([,)])`,
  "g",
);
const PATH_CONSTANT = new RegExp(String.raw`\bconst ([A-Z][A-Z0-9_]*) = "(${SERVICE_PATH})";`, "g");
const PATH_FUNCTION = /\bfunction (?!is_)\w+_(?:path|query)\([^)]*\)[^{]*\{([\s\S]*?)\n\}/g;
const PATH_TEXT = new RegExp(String.raw`["\`](${SERVICE_PATH})[?"\`]`, "g");

function source_files(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === "testing" ? [] : source_files(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/** Every "METHOD /api/path" the interface under `root` calls, each with the files that call it. */
export function interface_requests(root = interface_sources) {
  const files = source_files(root).map((file) => ({ file: file.slice(root.length), text: readFileSync(file, "utf8") }));
  const constants = new Map(files.flatMap(({ text }) => [...text.matchAll(PATH_CONSTANT)].map((m) => [m[1], m[2]])));
  const found = new Map();
  const add = (method, path, file) => {
    const key = `${method} /api${path}`;
    found.set(key, [...(found.get(key) ?? []), file]);
  };
  for (const { file, text } of files) {
    for (const [, literal, constant, after] of text.matchAll(REQUEST_CALL)) {
      const path = literal ?? constants.get(constant);
      if (path) add(after === "," ? "POST" : "GET", path, file);
    }
    for (const [, body] of text.matchAll(PATH_FUNCTION)) {
      for (const [, path] of body.matchAll(PATH_TEXT)) add("GET", path, file);
    }
  }
  return found;
}
