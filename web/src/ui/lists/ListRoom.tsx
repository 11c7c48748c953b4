/** The room of a long list's rows not drawn (`useListWindow`), across all its columns. */
export function ListRoom({ height }: { height: number }) {
  return height > 0 ? <div aria-hidden="true" style={{ height, gridColumn: "1 / -1" }} /> : null;
}
