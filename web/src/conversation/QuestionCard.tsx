import { useEffect, useRef, useState, type ChangeEvent, type FormEvent } from "react";
import { error_message } from "../native/request_error";
import { BusinessProfileFields, type BusinessProfile } from "../workflow/catalogue/business_profile";
import { ProfileFieldControl } from "../workflow/controls/ProfileFieldControl";
import { StepFieldControl } from "../workflow/fields/StepFieldControl";
import {
  BaseDeliveryItems,
  capability_fields,
  MatrixAccountsHelp,
  type FieldKind,
  type FieldSpec,
} from "../workflow/fields/metadata";
import type { OfferedAccount } from "../workflow/fields/values";
import type { DecisionQuestion } from "./conversation_records";
import { is_choice_kind, MANUAL_SOURCE_LIMIT, normalize_answer, SOURCE_KINDS } from "./question_rules";

export interface QuestionCardProps {
  question: DecisionQuestion;
  toolId?: string | null;
  profileDraft?: BusinessProfile;
  matrixAccounts: readonly OfferedAccount[];
  costBilling: boolean;
  pending: boolean;
  onAnswer: (value: unknown) => Promise<void>;
}

const BUTTON_LABELS: Readonly<Record<string, string>> = {
  profile_confirmation: "确认并保存门店资料",
  positioning_choice: "确认这个定位生效",
  positioning_action: "确认定位准备方式",
  tool_choice: "确认这项任务",
  mode_choice: "确认本次任务方式",
};
const FIELD_KINDS = new Set<FieldKind>(["number", "ratio", "metrics", "dates", "multi", "matrix", "select"]);
const MANUAL = "__manual__";
const FILE_BYTES = 120_000;

function starting_value(question: DecisionQuestion, draft: BusinessProfile): unknown {
  if (question.kind === "profile_field") return draft[question.key as keyof BusinessProfile] ?? "";
  if (question.kind === "dates") return [];
  if (question.kind === "multi") return question.key === "deliveryChecklist" ? [...BaseDeliveryItems] : [];
  return "";
}

/** The generic control's field: the question's own parts, the capability field's where it leaves them out. */
function generic_field(question: DecisionQuestion, toolId: string | null | undefined): FieldSpec {
  const fallback = toolId ? capability_fields(toolId).find((field) => field.key === question.key) : undefined;
  const kind: FieldKind = FIELD_KINDS.has(question.kind as FieldKind) ? (question.kind as FieldKind) : "text";
  const help = question.help ?? fallback?.help;
  const min = question.constraints?.min ?? fallback?.min;
  const step = question.constraints?.step ?? fallback?.step;
  const options = question.options ?? fallback?.options;
  return {
    key: question.key,
    label: question.label,
    kind,
    required: question.constraints?.required ?? true,
    ...(help !== undefined ? { help } : {}),
    ...(min !== undefined ? { min } : {}),
    ...(step !== undefined ? { step } : {}),
    ...(options !== undefined ? { options } : {}),
  };
}

/** The current follow-up question: the input of its kind, checked by the kind's rules; the
 *  normalised answer goes to the page, which turns it into its request. */
export function QuestionCard(props: QuestionCardProps) {
  const { question, toolId, profileDraft = {}, matrixAccounts, costBilling, pending, onAnswer } = props;
  const [value, setValue] = useState<unknown>(() => starting_value(question, profileDraft));
  const [checked, setChecked] = useState(false);
  const [error, setError] = useState("");
  const [handing, setHanding] = useState(false);
  const handingRef = useRef(false);
  const errorRef = useRef<HTMLParagraphElement>(null);
  const kind = question.kind;
  const matrixTitle = costBilling && kind === "matrix";
  const fallback = generic_field(question, toolId);
  const options = is_choice_kind(kind) ? (question.options ?? fallback.options ?? []) : [];

  useEffect(() => {
    if (error !== "") errorRef.current?.focus();
  }, [error]);

  const hand_over = async (answer: unknown) => {
    handingRef.current = true;
    setHanding(true);
    try {
      await onAnswer(answer);
    } catch (failure) {
      setError(error_message(failure, "回答暂未保存，请按原请求核对。"));
    } finally {
      handingRef.current = false;
      setHanding(false);
    }
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (pending || handingRef.current) return;
    if (kind === "profile_confirmation" && !checked) {
      setError("请逐项核对后明确确认。");
      return;
    }
    setError("");
    let answer: unknown;
    try {
      const raw = SOURCE_KINDS.includes(kind) && value === MANUAL ? { manual: manualText } : value;
      answer = normalize_answer(question, raw, costBilling);
    } catch (failure) {
      setError(error_message(failure, "请核对本次回答。"));
      return;
    }
    await hand_over(answer);
  };

  const [manualText, setManualText] = useState("");
  const fileInput = useRef<HTMLInputElement>(null);
  const import_file = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    try {
      if (!file) return;
      if (file.size > FILE_BYTES) throw new Error("文件超过 120 KB，请保留本次必要部分。");
      const text = await file.text();
      if (text.length > MANUAL_SOURCE_LIMIT) throw new Error("材料超过 30000 字，请保留本次必要部分。");
      setValue(text);
      setError("");
    } catch (failure) {
      setError(error_message(failure, "文件读取失败。"));
    } finally {
      if (fileInput.current) fileInput.current.value = "";
    }
  };

  const radios = (
    <fieldset className="conversation-question-choices">
      <legend>{question.label}</legend>
      {options.map((option) => (
        <label key={option.value}>
          <input
            type="radio"
            name={"conversation-question-" + question.key}
            value={option.value}
            checked={value === option.value}
            onChange={() => setValue(option.value)}
          />
          <span>{option.label}</span>
        </label>
      ))}
      {SOURCE_KINDS.includes(kind) ? (
        <label>
          <input
            type="radio"
            name={"conversation-question-" + question.key}
            value={MANUAL}
            checked={value === MANUAL}
            onChange={() => setValue(MANUAL)}
          />
          <span>补充本次已读取的原始材料</span>
        </label>
      ) : null}
    </fieldset>
  );

  const text_area = (rows: number, limit: number, placeholder?: string) => (
    <textarea
      aria-label={question.label}
      rows={rows}
      maxLength={limit}
      placeholder={placeholder}
      value={typeof value === "string" ? value : ""}
      onChange={(event) => setValue(event.target.value)}
    />
  );

  const input = () => {
    if (kind === "profile_confirmation") {
      return (
        <>
          <details>
            <summary>查看本次已确认的门店资料</summary>
            <dl>
              {BusinessProfileFields.filter(({ key }) => (profileDraft[key] ?? "") !== "").map(({ key, label }) => (
                <div key={key}>
                  <dt>{label}</dt>
                  <dd>{profileDraft[key]}</dd>
                </div>
              ))}
            </dl>
          </details>
          <label className="conversation-question-check">
            <input type="checkbox" checked={checked} onChange={(event) => setChecked(event.target.checked)} />
            我已逐项核对以上真实资料并同意保存
          </label>
        </>
      );
    }
    if (kind === "profile_field") {
      const row = BusinessProfileFields.find((field) => field.key === question.key);
      if (row) {
        return (
          <ProfileFieldControl
            field={row}
            value={typeof value === "string" ? value : ""}
            industry={profileDraft.industry ?? ""}
            onChange={setValue}
          />
        );
      }
      return (
        <StepFieldControl
          field={{ ...fallback, kind: "text" }}
          value={value}
          onChange={setValue}
          costBilling={costBilling}
        />
      );
    }
    if (is_choice_kind(kind)) {
      return (
        <>
          {radios}
          {value === MANUAL ? (
            <textarea
              aria-label="本次原始材料正文"
              rows={5}
              maxLength={MANUAL_SOURCE_LIMIT}
              placeholder="粘贴真实正文；仅有链接不算已读取材料"
              value={manualText}
              onChange={(event) => setManualText(event.target.value)}
            />
          ) : null}
        </>
      );
    }
    if (kind === "sources") {
      return (
        <>
          {text_area(
            5,
            question.constraints?.maxLength ?? MANUAL_SOURCE_LIMIT,
            "粘贴实际读到的文字材料；仅有链接不算已读取",
          )}
          <label className="conversation-question-file">
            导入纯文字文件
            <input
              ref={fileInput}
              type="file"
              accept=".txt,.md,text/plain,text/markdown"
              onChange={(event) => void import_file(event)}
            />
          </label>
        </>
      );
    }
    if (kind === "text") return text_area(2, question.constraints?.maxLength ?? 2000);
    if (kind === "textarea") return text_area(4, question.constraints?.maxLength ?? 2000);
    return (
      <StepFieldControl
        field={fallback}
        value={value}
        onChange={setValue}
        matrixAccounts={matrixAccounts}
        costBilling={costBilling}
      />
    );
  };

  const busy = pending || handing;
  return (
    <form
      className="conversation-question"
      aria-label="当前追问"
      autoComplete="off"
      onSubmit={(event) => void submit(event)}
    >
      <h3>{matrixTitle ? "填写当前平台的账号资料" : question.label}</h3>
      {matrixTitle ? <p>{MatrixAccountsHelp}</p> : question.help ? <p>{question.help}</p> : null}
      {input()}
      {error ? (
        <p className="conversation-error" role="alert" tabIndex={-1} ref={errorRef}>
          {error}
        </p>
      ) : null}
      <div className="r1-actions">
        <button type="submit" className="button" disabled={busy || (kind === "profile_confirmation" && !checked)}>
          {handing ? "正在核对…" : (BUTTON_LABELS[kind] ?? "发送回答")}
        </button>
        {kind === "profile_confirmation" ? (
          <button
            type="button"
            className="button secondary"
            disabled={busy}
            onClick={() => void onAnswer("revise").catch(() => undefined)}
          >
            继续修改门店资料
          </button>
        ) : null}
      </div>
    </form>
  );
}
