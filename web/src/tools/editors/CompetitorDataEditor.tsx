import {
  blank_competitor,
  blank_work,
  COMPETITOR_FORMAT,
  MOST_COMPETITORS,
  MOST_WORKS,
  type Competitor,
  type CompetitorWork,
} from "../data_formats";
import { editor_value, removed, replaced, type EditorProps } from "./editor_value";
import { FigureInput } from "./FigureInput";
import { LegacyNotes } from "./LegacyNotes";

const TEXT_INPUTS: ReadonlyArray<{ key: "name" | "direction" | "frequency"; label: string; placeholder: string }> = [
  { key: "name", label: "账号名称", placeholder: "账号名；同名时加上平台" },
  { key: "direction", label: "主要拍什么", placeholder: "例如：产品展示、顾客案例" },
  { key: "frequency", label: "多久发一次", placeholder: "例如：这一周发了3条；未知留空" },
];

export function CompetitorDataEditor(props: EditorProps) {
  const { read, write } = editor_value(COMPETITOR_FORMAT, props);
  const set_row = (index: number, row: Competitor) => write({ ...read, rows: replaced(read.rows, index, row) });
  const set_work = (index: number, at: number, change: Partial<CompetitorWork>) => {
    const row = read.rows[index];
    set_row(index, { ...row, videos: replaced(row.videos, at, { ...row.videos[at], ...change }) });
  };
  return (
    <div className="video-data-editor competitor-data-editor">
      <p>有几家就填几家，最多10家。只比较你提供的资料，不代表全城排名。未知数据留空，实际为0才填0。</p>
      <label>
        资料观察时间
        <input
          required
          placeholder="例如：9月1日至7日的作品，9月7日查看数据"
          value={read.period}
          onChange={(event) => write({ ...read, period: event.target.value })}
        />
      </label>
      <LegacyNotes
        summary="查看原有同行资料"
        name="原有同行资料"
        note="原文保留，请将本次要比较的账号填到下方。"
        text={read.legacyNotes}
      />
      {read.rows.map((row, index) => {
        const n = index + 1;
        return (
          <fieldset className="video-data-row" key={index}>
            <legend>第{n}家同行</legend>
            <div className="video-data-fields">
              {TEXT_INPUTS.slice(0, 1).map(({ key, label, placeholder }) => (
                <label key={key}>
                  {label}
                  <input
                    aria-label={`同行${n}：${label}`}
                    required
                    placeholder={placeholder}
                    value={row[key]}
                    onChange={(event) => set_row(index, { ...row, [key]: event.target.value })}
                  />
                </label>
              ))}
              <label>
                粉丝量
                <FigureInput
                  label={`同行${n}：粉丝量`}
                  value={row.followers}
                  onChange={(followers) => set_row(index, { ...row, followers })}
                />
              </label>
              {TEXT_INPUTS.slice(1).map(({ key, label, placeholder }) => (
                <label key={key}>
                  {label}
                  <input
                    aria-label={`同行${n}：${label}`}
                    placeholder={placeholder}
                    value={row[key]}
                    onChange={(event) => set_row(index, { ...row, [key]: event.target.value })}
                  />
                </label>
              ))}
              <label>
                团购套餐、价格与销量（选填）
                <textarea
                  aria-label={`同行${n}：团购资料`}
                  placeholder="例如：双人餐99元，页面显示已售50份。注明查看日期和销量统计范围；未知留空。"
                  value={row.offers}
                  onChange={(event) => set_row(index, { ...row, offers: event.target.value })}
                />
              </label>
            </div>
            {row.videos.map((work, at) => {
              const m = at + 1;
              const name = `同行${n}作品${m}`;
              return (
                <fieldset key={at}>
                  <legend>作品{m}</legend>
                  <div className="video-data-fields">
                    <label>
                      作品名称
                      <input
                        aria-label={name + "：名称"}
                        required
                        value={work.title}
                        onChange={(event) => set_work(index, at, { title: event.target.value })}
                      />
                    </label>
                    <label>
                      播放量
                      <FigureInput
                        label={name + "：播放量"}
                        placeholder="未知留空，不用点赞代替"
                        value={work.views}
                        onChange={(views) => set_work(index, at, { views })}
                      />
                    </label>
                    <label>
                      作品讲了什么（选填）
                      <textarea
                        aria-label={name + "：内容"}
                        placeholder="粘贴文案或描述内容，不自动读取链接。"
                        value={work.content}
                        onChange={(event) => set_work(index, at, { content: event.target.value })}
                      />
                    </label>
                  </div>
                  <button
                    type="button"
                    className="text-button"
                    onClick={() => {
                      if (window.confirm("删除这条作品的本次填写？"))
                        set_row(index, { ...row, videos: removed(row.videos, at) });
                    }}
                  >
                    删除作品{m}
                  </button>
                </fieldset>
              );
            })}
            <div className="handoff-buttons">
              <button
                type="button"
                className="button secondary"
                disabled={row.videos.length >= MOST_WORKS}
                onClick={() => set_row(index, { ...row, videos: [...row.videos, blank_work()] })}
              >
                给第{n}家添加作品
              </button>
              {read.rows.length > 1 ? (
                <button
                  type="button"
                  className="text-button"
                  onClick={() => {
                    if (window.confirm(`删除第${n}家同行的本次填写？`))
                      write({ ...read, rows: removed(read.rows, index) });
                  }}
                >
                  删除第{n}家同行
                </button>
              ) : null}
            </div>
          </fieldset>
        );
      })}
      <button
        type="button"
        className="button secondary"
        disabled={read.rows.length >= MOST_COMPETITORS}
        onClick={() => write({ ...read, rows: [...read.rows, blank_competitor()] })}
      >
        添加一家同行
      </button>
    </div>
  );
}
