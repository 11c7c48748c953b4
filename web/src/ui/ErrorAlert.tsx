/** An error strip, announced as an alert; nothing while there is no text. */
export function ErrorAlert({ text }: { text: string | null | undefined }) {
  return text ? (
    <div className="error" role="alert">
      {text}
    </div>
  ) : null;
}
