import type { ReactNode } from "react";
import type { StepOutput } from "../api/records";
import { MarkdownText } from "./MarkdownText";

const STATUS_TAGS: Readonly<Record<string, string>> = {
  draft: "内容草稿",
  needs_input: "待补充资料",
  needs_review: "待人工核对",
};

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
          <ul>
            {output.missingFields.map((field, index) => (
              <li key={index}>{field}</li>
            ))}
          </ul>
        </div>
      ) : null}
      {output.reviewNotes.length > 0 ? (
        <div className="r1-callout">
          <strong>使用前请核对</strong>
          <ul>
            {output.reviewNotes.map((note, index) => (
              <li key={index}>{note}</li>
            ))}
          </ul>
        </div>
      ) : null}
      {output.evidenceNotes.length > 0 ? (
        <details className="r1-evidence">
          <summary>查看依据与资料范围</summary>
          {output.evidenceNotes.map((note, index) => (
            <div key={index}>
              {note.quote ? <blockquote>{note.quote}</blockquote> : null}
              <p>{note.note}</p>
            </div>
          ))}
        </details>
      ) : null}
      {selection}
      {actions}
      {output.nextActions.length > 0 ? (
        <section className="r1-next">
          <h4>后续建议</h4>
          <ul>
            {output.nextActions.map((action, index) => (
              <li key={index}>{action.label}</li>
            ))}
          </ul>
          <small>建议不表示操作已经执行，请使用页面上的确认入口。</small>
        </section>
      ) : null}
    </article>
  );
}
