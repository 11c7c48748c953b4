import { useCallback, useMemo } from "react";
import { PlainTextRuns } from "./PlainTextRuns";
import { WindowedEntries } from "../lists/WindowedEntries";

/** A bulleted list of the service's texts, each drawn as the plain text it is; a long list near its
 *  view only. */
export function PlainTextList({ texts }: { texts: readonly string[] }) {
  const lengths = useMemo(() => texts.map((text) => text.length), [texts]);
  const entry = useCallback((index: number) => <PlainTextRuns text={texts[index]} />, [texts]);
  return <WindowedEntries as="ul" lengths={lengths} entry={entry} />;
}
