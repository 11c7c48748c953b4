import { type ReactNode, useCallback, useMemo } from "react";
import { PlainTextList } from "../../ui/plain_text/PlainTextList";
import { PlainTextRuns } from "../../ui/plain_text/PlainTextRuns";
import { WindowedEntries } from "../../ui/lists/WindowedEntries";
import type { EvidenceNote, StepOutput } from "../api/records";
import { MarkdownText } from "./MarkdownText";

const STATUS_TAGS: Readonly<Record<string, string>> = {
  draft: "内容草稿",
  needs_input: "待补充资料",
  needs_review: "待人工核对",
};

function EvidenceList({ notes }: { notes: readonly EvidenceNote[] }) {
  const lengths = useMemo(() => notes.map((note) => note.quote.length + note.note.length), [notes]);
  const entry = useCallback(
    (index: number) => {
      const { quote, note } = notes[index];
      return (
        <>
          {quote ? (
            <blockquote>
              <PlainTextRuns text={quote} />
            </blockquote>
          ) : null}
          <PlainTextRuns text={note} />
        </>
      );
    },
    [notes],
  );
  return <WindowedEntries as="div" lengths={lengths} entry={entry} />;
}

interface Props {
  output: StepOutput;
  selection?: ReactNode;
  actions?: ReactNode;
  origin?: string;
  content?: ReactNode;
}

/** One saved step output. Its suggestions are words only: reading it never moves anything on. */
export function StepOutputView({ output, selection, actions, origin, content }: Props) {
  const state = Object.hasOwn(STATUS_TAGS, output.status) ? STATUS_TAGS[output.status] : "";
  const next_actions = useMemo(() => output.nextActions.map((action) => action.label), [output.nextActions]);
  return (
    <article className="r1-result">
      <div className="result-head">
        <h2>{output.title}</h2>
        {state ? <span className="tag">{state}</span> : null}
      </div>
      {origin ? <p className="result-origin">{origin}</p> : null}
      {content ?? <MarkdownText text={output.bodyMarkdown} />}
      {output.missingFields.length > 0 ? (
        <div className="r1-callout">
          <strong>还需补充</strong>
          <PlainTextList texts={output.missingFields} />
        </div>
      ) : null}
      {output.reviewNotes.length > 0 ? (
        <div className="r1-callout">
          <strong>使用前请核对</strong>
          <PlainTextList texts={output.reviewNotes} />
        </div>
      ) : null}
      {output.evidenceNotes.length > 0 ? (
        <details className="r1-evidence">
          <summary>查看依据与资料范围</summary>
          <EvidenceList notes={output.evidenceNotes} />
        </details>
      ) : null}
      {selection}
      {actions}
      {output.nextActions.length > 0 ? (
        <section className="r1-next">
          <h4>后续建议</h4>
          <PlainTextList texts={next_actions} />
          <small>建议不表示操作已经执行，请使用页面上的确认入口。</small>
        </section>
      ) : null}
    </article>
  );
}
