import { AUDIENCE_DIMENSIONS, AUDIENCE_FORMAT, audience_row, type AudienceRow } from "../data_formats";
import { editor_value, removed, replaced, type EditorProps } from "./editor_value";
import { FigureInput } from "./FigureInput";
import { LegacyNotes } from "./LegacyNotes";

const MOST_GROUPS = 30;

export function AudienceDataEditor(props: EditorProps) {
  const { read, write } = editor_value(AUDIENCE_FORMAT, props);
  const set_row = (index: number, change: Partial<AudienceRow>) =>
    write({ ...read, rows: replaced(read.rows, index, { ...read.rows[index], ...change }) });
  return (
    <div className="video-data-editor">
      <p>
        按后台同一观察期填写互斥分组，例如地域中的本地、外地；年龄和性别分别选择对应类别。未知留空，实际为0才填0。没有某类数据可删除该行，不能由模型补造。
      </p>
      <label>
        受众观察时间
        <input required value={read.period} onChange={(event) => write({ ...read, period: event.target.value })} />
      </label>
      {read.rows.map((row, index) => {
        const n = index + 1;
        return (
          <div className="video-data-fields" key={index}>
            <label>
              数据类别
              <select
                aria-label={`第${n}项数据类别`}
                value={row.dimension}
                onChange={(event) => set_row(index, { dimension: event.target.value })}
              >
                {AUDIENCE_DIMENSIONS.map((dimension) => (
                  <option key={dimension}>{dimension}</option>
                ))}
              </select>
            </label>
            <label>
              分组名称
              <input
                aria-label={`第${n}项分组名称`}
                required
                placeholder="例如：本市观众"
                value={row.label}
                onChange={(event) => set_row(index, { label: event.target.value })}
              />
            </label>
            <label>
              占比（%）
              <FigureInput
                label={`第${n}项占比`}
                max={100}
                step="0.01"
                value={row.percent}
                onChange={(percent) => set_row(index, { percent })}
              />
            </label>
            <button
              type="button"
              disabled={read.rows.length <= 1}
              onClick={() => write({ ...read, rows: removed(read.rows, index) })}
            >
              删除第{n}项
            </button>
          </div>
        );
      })}
      <button
        type="button"
        disabled={read.rows.length >= MOST_GROUPS}
        onClick={() => write({ ...read, rows: [...read.rows, audience_row("地域")] })}
      >
        添加一项后台数据
      </button>
      <LegacyNotes summary="查看原有受众文字" name="原有受众文字" text={read.legacyNotes} />
    </div>
  );
}
