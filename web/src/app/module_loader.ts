/** One module loaded on demand and kept. */
export interface ModuleLoader<T> {
  /** The module, once it has come. */
  loaded: () => T | undefined;
  /** The load under way, or the module: a load starts when there was none yet or the last one
   *  failed. A failure nobody waits for (a load ahead of need) is not reported as unhandled. */
  load: () => Promise<T>;
}

export function module_loader<T>(importer: () => Promise<T>): ModuleLoader<T> {
  let loaded: T | undefined;
  let attempt: Promise<T> | undefined;
  return {
    loaded: () => loaded,
    load: () => {
      if (attempt === undefined) {
        const started = importer().then(
          (module) => (loaded = module),
          (failure: unknown) => {
            attempt = undefined;
            throw failure;
          },
        );
        started.catch(() => {});
        attempt = started;
      }
      return attempt;
    },
  };
}
