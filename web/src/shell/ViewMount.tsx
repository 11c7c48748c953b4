import { registered_views } from "./areas";
import { useBusy, useShellOperations } from "./store";
import { ErrorBoundary, RenderFailure } from "./ErrorBoundary";
import { shows_loading, view_places, type MountInputs } from "./view_mounting";
import { ViewLoading } from "./ViewLoading";

const TEXT_VIEW_FAILED = "此页面暂时无法显示，请重新加载。";

interface Props extends MountInputs {
  accountId: string;
}

/** One place's view inside its own error boundary; a failure (a failed load of the view's code
 *  among them) offers to render it again or to sign out. The failure belongs to the address it
 *  happened at: at another one the view renders anew. */
function PlaceView({ name, path }: { name: string; path: string }) {
  const View = registered_views().places[name];
  const { sign_out, load_view_data } = useShellOperations();
  const busy = useBusy();
  if (!View) return null;
  return (
    <ErrorBoundary
      resetKey={path}
      fallback={(retry) => (
        <RenderFailure
          text={TEXT_VIEW_FAILED}
          retryLabel="重新加载"
          onRetry={() => {
            void load_view_data();
            retry();
          }}
          onSignOut={() => void sign_out()}
          signOutBusy={busy}
        />
      )}
    >
      <View />
    </ErrorBoundary>
  );
}

/** The views of the current key. A place without a view in the table is an empty frame; places
 *  marked per account start anew for another account. */
export function ViewMount(props: Props) {
  const places = view_places(props);
  return (
    <>
      {shows_loading(props) ? (
        <section className="panel">
          <ViewLoading />
        </section>
      ) : null}
      {places.map((place) => (
        <section
          key={place.perAccount ? place.name + ":" + props.accountId : place.name}
          className="cv-view-frame"
          data-view={place.name}
          hidden={place.hidden}
        >
          <PlaceView name={place.name} path={props.path} />
        </section>
      ))}
    </>
  );
}
