/** Earlier text that does not read as the editor's format, kept and shown read-only. */
export function LegacyNotes({
  summary,
  name,
  note,
  text,
  rows,
}: {
  summary: string;
  name: string;
  note?: string;
  text: string;
  rows?: number;
}) {
  if (text === "") return null;
  return (
    <details>
      <summary>{summary}</summary>
      {note ? <p>{note}</p> : null}
      <textarea aria-label={name} value={text} readOnly rows={rows} />
    </details>
  );
}
