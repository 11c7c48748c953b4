// Where a file of the interface's folder is on disk, for the build's module choices.

/** The absolute path of `path`, given from the interface's folder (`web/`). */
export const web_path = (path: string) => decodeURIComponent(new URL(`../${path}`, import.meta.url).pathname);
