import { useEffect, useState, type ComponentType } from "react";
import { ViewLoading } from "../shell";
import { module_loader, type ModuleLoader } from "./module_loader";

type AreaViews = typeof import("./area_views");

/** Every area's views, one script file loaded behind the first screen (`area_views.ts`). */
export const AREA_VIEWS: ModuleLoader<AreaViews> = module_loader(() => import("./area_views"));

/** The loader's module once here; until then undefined, and a failed load is thrown to the nearest
 *  error boundary. Each mount waits for one load (started again if the last one failed), so the
 *  boundary's retry, which mounts the view anew, loads again. The module's arrival is an ordinary
 *  state change, so the view shows in the very next render (a Suspense boundary would hold content
 *  back for a while after its fallback). */
function useLoadedModule<T>(loader: ModuleLoader<T>): T | undefined {
  const module = loader.loaded();
  const [failure, setFailure] = useState<{ error: unknown } | null>(null);
  const [, setArrived] = useState(false);
  useEffect(() => {
    if (module !== undefined) return;
    let mounted = true;
    loader.load().then(
      () => mounted && setArrived(true),
      (error: unknown) => mounted && setFailure({ error }),
    );
    return () => {
      mounted = false;
    };
  }, [loader, module]);
  if (failure) throw failure.error;
  return module;
}

/** A component that shows the one `pick` chooses from the loader's module, and `Loading` while the
 *  module loads. Once the module is here it renders at once, with no loading state. */
export function loaded_view<T, P extends object>(
  loader: ModuleLoader<T>,
  pick: (module: T) => ComponentType<P>,
  Loading: ComponentType = ViewLoading,
) {
  return function LoadedView(props: P) {
    const module = useLoadedModule(loader);
    if (module === undefined) return <Loading />;
    const View = pick(module);
    return <View {...props} />;
  };
}

/** A view exported by `area_views.ts`, with the loading state `Loading` (a workspace place's unless given). */
export function area_view<P extends object>(pick: (views: AreaViews) => ComponentType<P>, Loading?: ComponentType) {
  return loaded_view(AREA_VIEWS, pick, Loading);
}
