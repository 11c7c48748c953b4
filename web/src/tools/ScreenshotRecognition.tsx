import { useEffect, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import {
  base64_of,
  file_acceptable,
  read_screenshot,
  stored_job_id,
  store_job_id,
  TEXT_FILE_REFUSED,
  TEXT_JOB_UNKNOWN,
  upload_screenshot,
  type ScreenshotJob,
  type ScreenshotScope,
} from "./screenshot_job";

const MOST_FIELD_CHARACTERS = 30_000;
const TEXT_READ_INSTEAD = " 请先读取本次结果，不要重复识别。";

export interface ScreenshotRecognitionProps {
  scope: ScreenshotScope;
  label: string;
  value: string;
  /** A new job may start: the tool can generate and the AI consent is current. */
  canStart: boolean;
  request: RequestFunction;
  onApply: (text: string) => void;
}

/** Under a text field: upload a screenshot once, read its recognised text, check it and append it.
 *  The parent keys it by account, profile, tool and field, so another scope starts fresh. */
export function ScreenshotRecognition({ scope, label, value, canStart, request, onApply }: ScreenshotRecognitionProps) {
  const [jobId, setJobId] = useState(() => stored_job_id(scope));
  const [file, setFile] = useState<File | null>(null);
  const [job, setJob] = useState<ScreenshotJob | null>(null);
  const [text, setText] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const take = (received: ScreenshotJob) => {
    setJob(received);
    if (received.result) setText(received.result.text);
  };

  const guarded = async (work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError("");
    try {
      await work();
    } finally {
      running.current = false;
      if (live.current) setBusy(false);
    }
  };

  const start = () =>
    guarded(async () => {
      if (!file || jobId !== "" || !canStart) return;
      if (!file_acceptable(file)) {
        setError(TEXT_FILE_REFUSED);
        return;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (!live.current) return;
      const id = crypto.randomUUID();
      setJobId(id);
      store_job_id(scope, id);
      try {
        const received = await upload_screenshot(request, scope, id, file.type, base64_of(bytes));
        if (live.current) take(received);
      } catch (failure) {
        if (live.current) setError(error_message(failure) + TEXT_READ_INSTEAD);
      }
    });

  const read = () =>
    guarded(async () => {
      try {
        const received = await read_screenshot(request, scope, jobId);
        if (live.current) take(received);
      } catch (failure) {
        if (!live.current) return;
        const message = error_message(failure);
        setError(message);
        if (message === TEXT_JOB_UNKNOWN) setJob({ jobId, ...scope, status: "failed" });
      }
    });

  const end = () => {
    store_job_id(scope, null);
    setJobId("");
    setFile(null);
    setJob(null);
    setText("");
    setError("");
  };

  const too_long = value.length + text.length + 2 > MOST_FIELD_CHARACTERS;
  let status = "本次请求已记录，可读取结果；不会重复识别。";
  if (busy) status = "正在处理，请稍候…";
  else if (job?.status === "completed") status = "识别完成，请核对文字。";
  else if (job?.status === "failed") status = "本次识别未完成。";

  return (
    <section className="screenshot-input" aria-label={label + "截图识别"}>
      <p>也可以上传截图提取文字，核对后再追加到上方内容。仅支持PNG/JPEG，最大4MB。</p>
      {jobId === "" ? (
        canStart ? (
          <>
            <input
              type="file"
              accept="image/png,image/jpeg"
              aria-label={"选择" + label + "截图"}
              disabled={busy}
              onChange={(event) => {
                setFile(event.target.files?.[0] ?? null);
                setError("");
              }}
            />
            <button type="button" disabled={busy || !file} onClick={() => void start()}>
              {busy ? "正在读取截图…" : "识别截图文字"}
            </button>
          </>
        ) : (
          <p>当前不能新建识别任务，已保存的识别结果仍可读取。</p>
        )
      ) : (
        <>
          <p role="status">{status}</p>
          <button type="button" disabled={busy} onClick={() => void read()}>
            读取本次识别结果
          </button>
        </>
      )}
      {job?.status === "completed" ? (
        <>
          <p>识别可能有误，尤其请核对数字和日期；看不清的内容不要当作已确认事实。</p>
          {job.result?.uncertain.map((caution, index) => (
            <p key={index}>{caution}</p>
          ))}
          <textarea
            aria-label="核对截图识别文字"
            rows={6}
            maxLength={MOST_FIELD_CHARACTERS}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          <button
            type="button"
            disabled={busy || text.trim() === "" || too_long}
            onClick={() => {
              onApply(text);
              end();
            }}
          >
            已核对，追加到填写内容
          </button>
          {too_long ? <p role="alert">合并内容超过3万字，请先精简文字。</p> : null}
        </>
      ) : null}
      {job?.status === "completed" || job?.status === "failed" ? (
        <button type="button" disabled={busy} onClick={end}>
          结束本次，选择另一张截图
        </button>
      ) : null}
      {error ? <p role="alert">{error}</p> : null}
    </section>
  );
}
