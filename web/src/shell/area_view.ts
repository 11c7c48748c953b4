import { lazy, type ComponentType } from "react";

type AreaViews = typeof import("./area_views");

/** A view exported by `area_views.ts`, loaded with all the others the first time any is shown. */
export function area_view<P extends object>(pick: (views: AreaViews) => ComponentType<P>) {
  return lazy(async () => ({ default: pick(await import("./area_views")) }));
}
