import { blank_video_row, VIDEO_FIGURES, VIDEO_TABLE_FORMAT } from "../data_formats";
import { editor_value, removed, replaced, type EditorProps } from "./editor_value";
import { FigureInput } from "./FigureInput";
import { LegacyNotes } from "./LegacyNotes";

export function VideoDataTableEditor(props: EditorProps) {
  const { read, write } = editor_value(VIDEO_TABLE_FORMAT, props);
  const set = (index: number, key: string, text: string) =>
    write({ ...read, rows: replaced(read.rows, index, { ...read.rows[index], [key]: text }) });
  return (
    <div className="video-data-editor">
      <p className="video-data-help">
        只填这次要复盘的视频。新增粉丝、咨询、到店和成交，只填能确认由这条视频带来的数量，不填全店或账号总数；无法确认就留空。各条数据尽量在同一时间查看。
      </p>
      <LegacyNotes
        summary="查看原有文字记录"
        name="原有文字记录"
        note="原文已保留。请把要分析的视频数据填到下方，未知项留空。"
        text={read.legacyNotes}
        rows={3}
      />
      {read.rows.map((row, index) => {
        const n = index + 1;
        return (
          <fieldset className="video-data-row" key={index}>
            <legend>第{n}条视频</legend>
            <div className="video-data-fields">
              <label>
                选题或视频名称
                <input
                  aria-label={`第${n}条视频：选题或名称`}
                  required
                  placeholder="例如：今天拍的门店介绍"
                  value={row.topic}
                  onChange={(event) => set(index, "topic", event.target.value)}
                />
              </label>
              <label>
                发布日期（可不填）
                <input
                  type="date"
                  aria-label={`第${n}条视频：发布日期`}
                  value={row.date}
                  onChange={(event) => set(index, "date", event.target.value)}
                />
              </label>
              {VIDEO_FIGURES.map(({ key, label }) => (
                <label key={key}>
                  {label}
                  <FigureInput
                    label={`第${n}条视频：${label}`}
                    value={row[key]}
                    max={key === "completionRate" ? 100 : undefined}
                    step={key === "completionRate" ? "any" : "1"}
                    onChange={(text) => set(index, key, text)}
                  />
                </label>
              ))}
            </div>
            {read.rows.length > 1 ? (
              <button
                type="button"
                className="text-button"
                onClick={() => {
                  if (window.confirm(`删除第${n}条视频的本次填写？其他记录会保留。`))
                    write({ ...read, rows: removed(read.rows, index) });
                }}
              >
                删除第{n}条记录
              </button>
            ) : null}
          </fieldset>
        );
      })}
      <button
        type="button"
        className="button secondary"
        onClick={() => write({ ...read, rows: [...read.rows, blank_video_row()] })}
      >
        添加一条视频
      </button>
    </div>
  );
}
