import { useCallback, useEffect, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message, is_outcome_unknown, RequestError } from "../native/request_error";
import { check_export_page, export_page_path, type ExportPage } from "../privacy/account_export";
import {
  record_fragment_assembler,
  type PersonalItem,
  type PersonalItemKind,
} from "../privacy/record_fragment_assembler";
import { ErrorAlert } from "../ui/ErrorAlert";
import { KIND_SECTIONS, receipt_matches, SCOPE_TEXTS, type DeletionRequest } from "./personal_deletion";

const TEXT_NO_PROGRESS = "资料读取进度没有前进，请重新读取。";
const TEXT_INCOMPLETE = "资料分卷尚不完整，未将缺失记录作为可删除内容。";
const TEXT_NO_RECEIPT = "未收到匹配的删除回执，请先核对记录。";
const TEXT_UNKNOWN = "本次删除结果待确认，请重新读取个人资料核对，暂不重复提交。";

interface Props {
  kind: PersonalItemKind;
  request: RequestFunction;
  moduleName: (moduleId: unknown) => string;
  /** A whole-account export is running: nothing is read or deleted meanwhile. */
  disabled: boolean;
}

interface Choice {
  item: PersonalItem;
  requestId: string;
}

const item_time = (time: number) => new Date(time).toLocaleString("zh-CN", { hourCycle: "h23" });

/** The deletable items of one kind, read from the account export, each deleted on its own. */
export function PersonalDataList({ kind, request, moduleName, disabled }: Props) {
  const section = KIND_SECTIONS[kind];
  const [items, setItems] = useState<PersonalItem[]>([]);
  const [cursor, setCursor] = useState<string | null>(null);
  const [loaded, setLoaded] = useState(false);
  const [loading, setLoading] = useState(false);
  const [partial, setPartial] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const [choice, setChoice] = useState<Choice | null>(null);
  const [ticked, setTicked] = useState(false);
  // Ids whose deletion may have happened: never sent again while this list exists.
  const [unknownIds, setUnknownIds] = useState<ReadonlySet<string>>(new Set());
  const reading = useRef(false);
  const removing = useRef(false);
  const assembler = useRef(record_fragment_assembler(kind, moduleName));
  const cursorRef = useRef<string | null>(null);
  const disabledRef = useRef(disabled);
  disabledRef.current = disabled;
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const read = useCallback(
    async (fromStart: boolean) => {
      if (reading.current || disabledRef.current) return;
      reading.current = true;
      setLoading(true);
      setError("");
      if (fromStart) {
        assembler.current = record_fragment_assembler(kind, moduleName);
        cursorRef.current = null;
        setItems([]);
        setCursor(null);
        setLoaded(false);
        setPartial(false);
      }
      const asked = cursorRef.current;
      try {
        const reply = await request(export_page_path(section, asked));
        check_export_page(reply, section);
        const page = reply as ExportPage;
        if (page.nextCursor !== null && page.nextCursor === asked) throw new Error(TEXT_NO_PROGRESS);
        const completed = assembler.current.push(page);
        if (!live.current) return;
        setItems((shown) => (fromStart ? completed : [...shown, ...completed]));
        cursorRef.current = page.nextCursor;
        setCursor(page.nextCursor);
        setLoaded(true);
        const held = assembler.current.hasPartial();
        setPartial(held);
        if (page.nextCursor === null && held) throw new Error(TEXT_INCOMPLETE);
      } catch (failure) {
        if (live.current) setError(error_message(failure));
      } finally {
        reading.current = false;
        if (live.current) setLoading(false);
      }
    },
    [kind, section, request, moduleName],
  );

  useEffect(() => {
    void read(true);
    // The list reads its first page once, when it is created.
  }, []); // eslint-disable-line react-hooks/exhaustive-deps -- a new kind makes a new list

  const choose = (item: PersonalItem) => {
    setChoice({ item, requestId: crypto.randomUUID() });
    setTicked(false);
    setError("");
  };

  const chosenUnknown = choice !== null && unknownIds.has(choice.item.id);

  const remove = async () => {
    if (!choice || !ticked || removing.current || chosenUnknown || disabledRef.current) return;
    removing.current = true;
    setDeleting(true);
    setError("");
    setNotice("");
    const body: DeletionRequest = { kind, id: choice.item.id, requestId: choice.requestId, confirmed: true };
    let deleted = false;
    try {
      const reply = await request("/account/data/delete", body);
      if (!receipt_matches(reply, body)) {
        throw new RequestError(TEXT_NO_RECEIPT, { retryable: false, outcomeUnknown: true });
      }
      deleted = true;
    } catch (failure) {
      if (live.current) {
        setError(error_message(failure));
        if (is_outcome_unknown(failure)) setUnknownIds((ids) => new Set(ids).add(body.id));
      }
    } finally {
      removing.current = false;
      if (live.current) setDeleting(false);
    }
    if (!deleted || !live.current) return;
    setChoice(null);
    setTicked(false);
    setNotice("所选个人内容已删除。");
    // Items the service removed along with it disappear too.
    await read(true);
  };

  return (
    <div className="personal-data-list">
      <div className="lifecycle-actions">
        <button
          type="button"
          className="text-button"
          disabled={disabled || loading || deleting}
          onClick={() => void read(true)}
        >
          重新读取个人资料
        </button>
      </div>
      <ErrorAlert text={error} />
      {notice ? <p role="status">{notice}</p> : null}
      {loading ? <p role="status">正在读取个人资料…</p> : null}
      {loaded && !loading && items.length === 0 && !partial && cursor === null && !error ? (
        <p>当前没有这一类可单独删除的个人内容。</p>
      ) : null}
      {items.length > 0 ? (
        <ul className="invitation-list">
          {items.map((item) => (
            <li key={item.id}>
              <strong>{item.title}</strong>
              {item.created !== null ? <p>{item_time(item.created)}</p> : null}
              {item.summary !== "" ? <p>{item.summary}</p> : null}
              <button
                type="button"
                className="text-button"
                disabled={disabled || deleting || loading}
                onClick={() => choose(item)}
              >
                核对并删除
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      {partial ? <p>部分较长内容仍在分卷读取，继续读取后才会出现在可选列表中。</p> : null}
      {cursor !== null ? (
        <button
          type="button"
          className="button secondary"
          disabled={disabled || loading || deleting}
          onClick={() => void read(false)}
        >
          读取下一组个人资料
        </button>
      ) : null}
      {choice ? (
        <div className="personal-data-confirm">
          <h3>{"确认删除：" + choice.item.title}</h3>
          <p>{SCOPE_TEXTS[kind]}</p>
          <p>活跃任务尚未完成结算时，后台会拒绝删除并说明原因。可先导出需要保留的内容。</p>
          <label className="check-line">
            <input
              type="checkbox"
              checked={ticked}
              disabled={disabled || deleting || chosenUnknown}
              onChange={(event) => setTicked(event.currentTarget.checked)}
            />
            <span>我已核对所选内容和关联删除范围</span>
          </label>
          <div className="lifecycle-actions">
            <button
              type="button"
              className="button lifecycle-danger"
              disabled={disabled || deleting || !ticked || chosenUnknown}
              onClick={() => void remove()}
            >
              {deleting ? "正在删除…" : "确认删除所选内容"}
            </button>
            <button type="button" className="button secondary" disabled={deleting} onClick={() => setChoice(null)}>
              取消
            </button>
          </div>
          {chosenUnknown ? <p role="status">{TEXT_UNKNOWN}</p> : null}
        </div>
      ) : null}
    </div>
  );
}
