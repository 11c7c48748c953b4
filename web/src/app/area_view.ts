import { lazy, type ComponentType } from "react";

type AreaViews = typeof import("./area_views");
type Loaded<P> = { default: ComponentType<P> };

let loaded: AreaViews | undefined;
let loading: Promise<AreaViews> | undefined;

/** Loads the module of every area's views, once; a failed load is tried again on the next call. */
export function load_area_views(): Promise<AreaViews> {
  loading ??= import("./area_views").then(
    (views) => (loaded = views),
    (failure: unknown) => {
      loading = undefined;
      throw failure;
    },
  );
  return loading;
}

// React's lazy accepts any thenable and renders at once when it calls back before returning: with
// the module already here, a view shows on the press's own render instead of after a fallback.
function at_once<P>(value: Loaded<P>): Promise<Loaded<P>> {
  const thenable = { then: (resolve: (value: Loaded<P>) => void) => resolve(value) };
  return thenable as unknown as Promise<Loaded<P>>;
}

/** A view exported by `area_views.ts`, loaded with all the others the first time any is shown. */
export function area_view<P extends object>(pick: (views: AreaViews) => ComponentType<P>) {
  return lazy(() =>
    loaded ? at_once({ default: pick(loaded) }) : load_area_views().then((views) => ({ default: pick(views) })),
  );
}
