/** What a place of the workspace shows while its view's code or first data is still read. */
export function ViewLoading() {
  return <p role="status">正在读取，请稍候…</p>;
}

/** What the business profile area shows while its snapshot or the editor's code is still read. */
export function ProfileLoading() {
  return (
    <section className="panel">
      <p role="status">正在读取经营资料…</p>
    </section>
  );
}
