// Stands in for vfile's path helpers (`#minpath`, a copy of Node's POSIX path module; the build
// aliases it here). The Markdown renderer's files hold text and never a path, so vfile reaches these
// only if a path were set; they answer plain paths as the module does, without resolving `.` or `..`.
function trimmed(path: string): string {
  return path.length > 1 ? path.replace(/\/+$/, "") || "/" : path;
}

function basename(path: string, extension?: string): string {
  const name = trimmed(path).slice(trimmed(path).lastIndexOf("/") + 1);
  return extension && name !== extension && name.endsWith(extension) ? name.slice(0, -extension.length) : name;
}

function dirname(path: string): string {
  const slash = trimmed(path).lastIndexOf("/");
  if (slash < 0) return ".";
  return slash === 0 ? "/" : trimmed(path).slice(0, slash);
}

function extname(path: string): string {
  const name = basename(path);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot) : "";
}

function join(...parts: string[]): string {
  const joined = parts.filter((part) => part !== "").join("/");
  return joined === "" ? "." : joined.replace(/\/{2,}/g, "/");
}

export const minpath = { basename, dirname, extname, join, sep: "/" };
