import { FUNNEL_COUNTS, FUNNEL_FORMAT } from "../data_formats";
import { editor_value, type EditorProps } from "./editor_value";
import { FigureInput } from "./FigureInput";
import { LegacyNotes } from "./LegacyNotes";

export function ConversionDataEditor(props: EditorProps) {
  const { read, write } = editor_value(FUNNEL_FORMAT, props);
  return (
    <div className="video-data-editor">
      <p>
        先填同一段观察时间。未知留空，确实没有才填0。播放是次数，其他是人数；不同环节不一定是同一批顾客，不能直接当成流失率。
      </p>
      <label>
        观察时间
        <input
          required
          placeholder="例如：9月1日至9月7日"
          value={read.period}
          onChange={(event) => write({ ...read, period: event.target.value })}
        />
      </label>
      <div className="video-data-fields">
        {FUNNEL_COUNTS.map(({ key, label }) => (
          <label key={key}>
            {label}
            <FigureInput
              label={label}
              value={read.counts[key]}
              onChange={(text) => write({ ...read, counts: { ...read.counts, [key]: text } })}
            />
          </label>
        ))}
      </div>
      <p>
        粉丝填当前总人数，其余填上面观察时间内的人数或次数。只填能确认由该账号带来的顾客，不填全店客流；每个环节同一人只算一次，无法确认就留空。
      </p>
      <LegacyNotes summary="查看原有文字记录" name="原有转化文字记录" text={read.legacyNotes} />
    </div>
  );
}
