import { minpath } from "./vfile_path";

// Plain paths a file could be given, with what Node's POSIX path module answers for them.
describe("vfile's path helpers", () => {
  it.each([
    ["a.md", "a.md", "a", ".", ".md"],
    ["notes/a.md", "a.md", "a", "notes", ".md"],
    ["/notes/a.md", "a.md", "a", "/notes", ".md"],
    ["notes/a.b.md", "a.b.md", "a.b", "notes", ".md"],
    ["notes/", "notes", "notes", ".", ""],
    ["/", "", "", "/", ""],
    [".profile", ".profile", ".profile", ".", ""],
    ["a.", "a.", "a.", ".", "."],
    ["a", "a", "a", ".", ""],
    ["/a", "a", "a", "/", ""],
  ])("split %j", (path, basename, stem, dirname, extname) => {
    expect(minpath.basename(path)).toBe(basename);
    expect(minpath.basename(path, ".md")).toBe(stem);
    expect(minpath.dirname(path)).toBe(dirname);
    expect(minpath.extname(path)).toBe(extname);
  });

  it.each([
    ["notes", "a.md", "notes/a.md"],
    ["", "a.md", "a.md"],
    ["/notes/", "a.md", "/notes/a.md"],
    ["", "", "."],
  ])("join %j and %j", (dirname, basename, joined) => {
    expect(minpath.join(dirname, basename)).toBe(joined);
  });
});
