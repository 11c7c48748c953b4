import { useMemo, useState } from "react";
import { copy_text } from "../ui/clipboard";
import { LabeledField } from "../ui/LabeledField";
import { PlainTextRuns } from "../ui/plain_text/PlainTextRuns";
import { SingleSelect } from "../ui/SingleSelect";
import { type FoundSections, useTextSections } from "../ui/plain_text/useTextSections";

type Props = { notify: (text: string) => void; fail: (message: string) => void };

/** "分段复制": copy one chapter of a long result instead of the whole. Shown once the text's chapters
 *  are found (in turns, away from the page's answering); its content is drawn only while it is open. */
export function SectionCopy({ text, ...props }: Props & { text: string }) {
  const [open, setOpen] = useState(false);
  const found = useTextSections(text);
  if (found === undefined || found.sections.length === 0) return null;

  return (
    <details className="result-sections" onToggle={(event) => setOpen(event.currentTarget.open)}>
      <summary>分段复制</summary>
      {open ? <SectionChooser found={found} {...props} /> : null}
    </details>
  );
}

function SectionChooser({ found, notify, fail }: Props & { found: FoundSections }) {
  const sections = found.sections;
  // Made once per text found: the chooser reads its options again only when they change.
  const options = useMemo(
    () =>
      sections.map((entry, place) => (
        <option key={place} value={String(place)}>
          {`${place + 1}. ${entry.label}`}
        </option>
      )),
    [sections],
  );
  const [choice, setChoice] = useState(0);
  // A remembered choice that the new text no longer has falls back to the first section.
  const index = choice < sections.length ? choice : 0;
  const { start, end } = sections[index];
  const part = useMemo(() => found.text.slice(start, end), [found.text, start, end]);

  async function copy_section() {
    try {
      await copy_text(part);
      notify("这段文字已复制");
    } catch {
      fail("复制未完成，请选中预览文字后手动复制。");
    }
  }

  return (
    <>
      <p>选择需要的章节；复制会保留这一段的完整文字，不改动原成果。</p>
      <LabeledField label="要复制的段落">
        <SingleSelect value={String(index)} onChange={(event) => setChoice(Number(event.target.value))}>
          {options}
        </SingleSelect>
      </LabeledField>
      {/* A section may be most of a long text: drawn in runs, only those near the preview's view.
          Another section is a text of its own, shown from its start. */}
      <div className="result-section-preview" key={index}>
        <PlainTextRuns text={part} />
      </div>
      <button type="button" className="button secondary" onClick={() => void copy_section()}>
        复制这一段
      </button>
    </>
  );
}
