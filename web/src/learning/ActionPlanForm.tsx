import { useState, type FormEvent } from "react";
import { freshIdentity, identityFor } from "./request_identity";
import type { ToolEntry } from "./learning_rules";

export interface NewAction {
  title: string;
  deadlineDays: number;
  toolId: string;
  successCriteria: string;
  requestId: string;
}

interface FormState {
  title: string;
  deadlineDays: number;
  toolId: string;
  successCriteria: string;
}

const EMPTY: FormState = { title: "", deadlineDays: 3, toolId: "", successCriteria: "" };
const DEADLINES: Array<[number, string]> = [
  [1, "一天内"],
  [2, "两天内"],
  [3, "三天内"],
];

/** A new action; `onAdd` answers the reply on success and nothing after a failure. */
export function ActionPlanForm({
  tools,
  busy,
  onAdd,
}: {
  tools: readonly ToolEntry[];
  busy: boolean;
  onAdd: (action: NewAction) => Promise<unknown>;
}) {
  const [form, setForm] = useState<FormState>(EMPTY);
  const [identity, setIdentity] = useState(freshIdentity);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    // An unchanged form sent again after an unknown outcome repeats its identifier.
    const used = identityFor(identity, form);
    setIdentity(used);
    const reply = await onAdd({
      ...form,
      toolId: form.toolId === "none" ? "" : form.toolId,
      requestId: used.id,
    });
    if (reply !== undefined) {
      setForm(EMPTY);
      setIdentity(freshIdentity());
    }
  };

  return (
    <form onSubmit={(event) => void submit(event)}>
      <label className="field">
        <span>准备做什么？</span>
        <input
          aria-label="三天内要完成的行动"
          maxLength={500}
          required
          placeholder="例如：拍一条介绍店内服务的视频"
          value={form.title}
          disabled={busy}
          onChange={(event) => setForm({ ...form, title: event.target.value })}
        />
      </label>
      <label className="field">
        <span>多久内完成？</span>
        <select
          value={form.deadlineDays}
          disabled={busy}
          onChange={(event) => setForm({ ...form, deadlineDays: Number(event.target.value) })}
        >
          {DEADLINES.map(([days, label]) => (
            <option key={days} value={days}>
              {label}
            </option>
          ))}
        </select>
        <small>从添加成功时起算，保存后会显示具体截止时间。</small>
      </label>
      <label className="field">
        <span>需要用哪个工具？</span>
        <select
          required
          value={form.toolId}
          disabled={busy}
          onChange={(event) => setForm({ ...form, toolId: event.target.value })}
        >
          <option value="" disabled>
            请选择
          </option>
          <option value="none">不需要软件工具</option>
          {tools.map((tool) => (
            <option key={tool.id} value={tool.id}>
              {tool.name || tool.id}
            </option>
          ))}
        </select>
        <small>这是行动安排，添加不会运行工具或扣积分。</small>
      </label>
      <label className="field">
        <span>做到什么算完成？</span>
        <textarea
          rows={2}
          maxLength={1_000}
          required
          placeholder="例如：拍好一条视频，能听清声音、看清服务过程"
          value={form.successCriteria}
          disabled={busy}
          onChange={(event) => setForm({ ...form, successCriteria: event.target.value })}
        />
      </label>
      <button type="submit" className="button" disabled={busy}>
        添加行动
      </button>
    </form>
  );
}
