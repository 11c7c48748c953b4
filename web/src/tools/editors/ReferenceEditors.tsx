import { useEffect, useState } from "react";
import {
  ACCOUNT_REFERENCE,
  format_guided_reference,
  parse_guided_reference,
  VIDEO_REFERENCE,
  type ReferenceFormat,
} from "../guided_reference";
import type { EditorProps } from "./editor_value";

function reference_value(format: ReferenceFormat, { value, onChange }: EditorProps) {
  const record = parse_guided_reference(value, format);
  const set = (key: string, text: string) => onChange(format_guided_reference(format, { ...record, [key]: text }));
  return { record, set };
}

function ItemBox({
  label,
  name,
  rows,
  placeholder,
  text,
  onText,
}: {
  label: string;
  name?: string;
  rows: number;
  placeholder: string;
  text: string;
  onText: (text: string) => void;
}) {
  return (
    <label>
      {label}
      <textarea
        aria-label={name ?? label}
        rows={rows}
        placeholder={placeholder}
        value={text}
        onChange={(event) => onText(event.target.value)}
      />
    </label>
  );
}

const ACCOUNT_ITEMS = [
  { key: "profile", label: "主页昵称或简介", placeholder: "例如：昵称“老街花艺”，简介写着同城鲜花配送" },
  { key: "recentContent", label: "最近主要拍什么", placeholder: "例如：最近5条主要是门店日常和产品讲解" },
  {
    key: "recentMetrics",
    label: "近期播放和互动数据",
    placeholder: "例如：近5条播放约300—800，点赞5—20；不知道可留空",
  },
  { key: "issues", label: "看见的其他问题", placeholder: "例如：播放突然下降、简介拿不准；没有可留空" },
];

export function AccountReferenceEditor(props: EditorProps) {
  const { record, set } = reference_value(ACCOUNT_REFERENCE, props);
  const pasted = record.sourceText !== "";
  const [open, setOpen] = useState(pasted);
  // The paste section opens when text arrives in it (a merge of recognised text) and closes when
  // it empties; in between the member opens and closes it.
  useEffect(() => setOpen(pasted), [pasted]);
  return (
    <div className="guided-reference-editor">
      <p className="guided-reference-intro">
        <strong>不用先整理成长段。</strong>知道多少填多少，至少填一项；不知道的留空，实际为0才填0。
      </p>
      <div className="guided-reference-grid">
        {ACCOUNT_ITEMS.map((item) => (
          <ItemBox
            key={item.key}
            label={item.label}
            rows={2}
            placeholder={item.placeholder}
            text={record[item.key]}
            onText={(text) => set(item.key, text)}
          />
        ))}
      </div>
      <details open={open} onToggle={(event) => setOpen(event.currentTarget.open)}>
        <summary>直接粘贴已有说明或截图文字（选填）</summary>
        <p>已经整理好的文字可以直接放这里；截图识别后的文字也会保留在这里，请核对后再提交。</p>
        <ItemBox
          label=""
          name="直接粘贴已有账号说明"
          rows={4}
          placeholder="粘贴已有账号说明；没有可以不填"
          text={record.sourceText}
          onText={(text) => set("sourceText", text)}
        />
      </details>
    </div>
  );
}

const VIDEO_ITEMS = [
  {
    key: "opening",
    single: "开头说了或出现了什么",
    whole: "代表作品通常怎么开头",
    placeholder: "例如：先问‘为什么你的视频没人看？’",
  },
  {
    key: "body",
    single: "主要讲了或展示了什么",
    whole: "中间通常讲什么",
    placeholder: "例如：讲了3个常见问题，并展示门店现场",
  },
  { key: "ending", single: "结尾怎么收尾", whole: "通常怎么结尾", placeholder: "例如：让观众留言，或引导到店咨询" },
  {
    key: "metrics",
    single: "看得到的播放和互动数据（选填）",
    whole: "看得到的播放和互动数据（选填）",
    placeholder: "例如：播放1.2万、点赞368；看不到可留空",
  },
];

export function VideoReferenceEditor(props: EditorProps & { focus: string }) {
  const { record, set } = reference_value(VIDEO_REFERENCE, props);
  const whole = props.focus === "整体账号";
  const blocks = Object.fromEntries(VIDEO_REFERENCE.items.map((item) => [item.key, item.block]));
  return (
    <div className="guided-reference-editor">
      <p className="guided-reference-intro">
        <strong>不用自己写“内容摘要”。</strong>
        {whole
          ? "选一两条有代表性的作品，按看到的内容简单填写即可。"
          : "有完整文案就直接粘贴；没有文案就按下面三步描述。"}
      </p>
      <ItemBox
        label={whole ? "代表作品的文案或截图文字（选填）" : "完整文案或截图文字（选填）"}
        name="完整文案或截图文字"
        rows={4}
        placeholder={whole ? "可粘贴一两条代表作品的文案；没有可按下方描述" : "有文案直接粘贴；没有可按下方描述"}
        text={record.sourceText}
        onText={(text) => set("sourceText", text)}
      />
      <p className="guided-reference-divider">没有完整文案，就简单回答下面三项，记得多少写多少：</p>
      <div className="guided-reference-grid">
        {VIDEO_ITEMS.map((item) => (
          <ItemBox
            key={item.key}
            label={whole ? item.whole : item.single}
            name={blocks[item.key]}
            rows={2}
            placeholder={item.placeholder}
            text={record[item.key]}
            onText={(text) => set(item.key, text)}
          />
        ))}
      </div>
    </div>
  );
}
