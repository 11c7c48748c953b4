import { type ChangeEvent, useRef, useState } from "react";
import { ErrorAlert } from "../../ui/ErrorAlert";
import { record_value, text_value, type SourceMaterial } from "./values";

export const IMPORT_MAX_BYTES = 120_000;
export const MATERIAL_MAX_LENGTH = 30_000;

const PROVENANCE: readonly { key: keyof SourceMaterial; caption: string }[] = [
  { key: "description", caption: "资料说明" },
  { key: "period", caption: "数据期间" },
  { key: "unit", caption: "统计单位" },
  { key: "limitations", caption: "已知局限" },
];

/** Readable material: pasted text or an imported plain-text file, with where it comes from. */
export function SourceMaterialInput({
  label,
  value,
  onChange,
}: {
  label: string;
  value: unknown;
  onChange: (value: SourceMaterial) => void;
}) {
  const material = record_value(value) as SourceMaterial;
  const [import_error, set_import_error] = useState("");
  const file_input = useRef<HTMLInputElement>(null);
  // The read finishes later; it replaces the parts of the material as it is then.
  const latest = useRef(material);
  latest.current = material;

  const edit = (key: keyof SourceMaterial, text: string) => onChange({ ...latest.current, [key]: text });

  const import_file = async (event: ChangeEvent<HTMLInputElement>) => {
    const chosen = event.currentTarget;
    const file = chosen.files?.[0];
    set_import_error("");
    try {
      if (!file) return;
      if (file.size > IMPORT_MAX_BYTES) {
        set_import_error("请导入不超过 120 KB 的文字文件。");
        return;
      }
      const text = await file.text();
      if (text.length > MATERIAL_MAX_LENGTH) {
        set_import_error("每份材料最多 30000 字，请保留当前任务必要部分。");
        return;
      }
      onChange({ ...latest.current, content: text, description: file.name });
    } catch (failure) {
      set_import_error((failure as Error)?.message || "文字文件未读取成功。");
    } finally {
      chosen.value = "";
    }
  };

  return (
    <>
      <textarea
        rows={5}
        aria-label={label}
        placeholder="粘贴真实正文；没有材料时留空"
        value={text_value(material.content)}
        onChange={(event) => edit("content", event.target.value)}
      />
      <button type="button" className="text-button" onClick={() => file_input.current?.click()}>
        导入文字文件
      </button>
      <input
        ref={file_input}
        type="file"
        hidden
        aria-label={`导入${label}`}
        accept=".txt,.md,text/plain,text/markdown"
        onChange={(event) => void import_file(event)}
      />
      <ErrorAlert text={import_error} />
      <details>
        <summary>资料来源与局限</summary>
        {PROVENANCE.map(({ key, caption }) => (
          <label key={key}>
            {caption}
            <input
              aria-label={`${label}：${caption}`}
              value={text_value(material[key])}
              onChange={(event) => edit(key, event.target.value)}
            />
          </label>
        ))}
      </details>
    </>
  );
}
