/** A value held outside React that components read with `useSyncExternalStore`. A change is a
 *  shallow merge; listeners hear of it only when some field changed identity, so a selector that
 *  returns a stored field keeps its identity between renders. */
export interface ExternalStore<S extends object> {
  get: () => S;
  set: (change: Partial<S> | ((state: S) => Partial<S>)) => void;
  subscribe: (listener: () => void) => () => void;
}

export function create_external_store<S extends object>(initial: S): ExternalStore<S> {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(change) {
      const fields = typeof change === "function" ? change(state) : change;
      const keys = Object.keys(fields) as Array<keyof S>;
      if (keys.every((key) => Object.is(state[key], fields[key]))) return;
      state = { ...state, ...fields };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
