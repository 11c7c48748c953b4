import { useMemo, useState } from "react";
import { LabeledField } from "../ui/LabeledField";
import { SingleSelect } from "../ui/SingleSelect";
import { split_text_sections } from "../ui/split_text_sections";
import { copy_text } from "../ui/clipboard";

/** "分段复制": copy one chapter of a long result instead of the whole. */
export function SectionCopy({
  text,
  notify,
  fail,
}: {
  text: string;
  notify: (text: string) => void;
  fail: (message: string) => void;
}) {
  const sections = useMemo(() => split_text_sections(text), [text]);
  // Made once per text: the chooser reads its options again only when they change.
  const options = useMemo(
    () =>
      sections.map((entry, place) => (
        <option key={place} value={String(place)}>
          {`${place + 1}. ${entry.label}`}
        </option>
      )),
    [sections],
  );
  const [choice, setChoice] = useState("0");
  if (sections.length === 0) return null;

  // A remembered choice that the new text no longer has falls back to the first section.
  const index = Number(choice) < sections.length ? Number(choice) : 0;
  const section = sections[index];
  const part = text.slice(section.start, section.end);

  async function copy_section() {
    try {
      await copy_text(part);
      notify("这段文字已复制");
    } catch {
      fail("复制未完成，请选中预览文字后手动复制。");
    }
  }

  return (
    <details className="result-sections">
      <summary>分段复制</summary>
      <p>选择需要的章节；复制会保留这一段的完整文字，不改动原成果。</p>
      <LabeledField label="要复制的段落">
        <SingleSelect value={String(index)} onChange={(event) => setChoice(event.target.value)}>
          {options}
        </SingleSelect>
      </LabeledField>
      <pre className="result-section-preview">{part}</pre>
      <button type="button" className="button secondary" onClick={() => void copy_section()}>
        复制这一段
      </button>
    </details>
  );
}
