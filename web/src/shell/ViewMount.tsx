import { shows_loading, view_places, type MountInputs } from "./view_mounting";

interface Props extends MountInputs {
  accountId: string;
}

/** The views of the current key. Each place is an empty frame until its area is built in;
 *  places marked per account start anew for another account. */
export function ViewMount(props: Props) {
  const places = view_places(props);
  return (
    <>
      {shows_loading(props) ? (
        <section className="panel">
          <p role="status">正在读取，请稍候…</p>
        </section>
      ) : null}
      {places.map((place) => (
        <section
          key={place.perAccount ? place.name + ":" + props.accountId : place.name}
          className="cv-view-frame"
          data-view={place.name}
          hidden={place.hidden}
        />
      ))}
    </>
  );
}
