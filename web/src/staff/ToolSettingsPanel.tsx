import { useState, type FormEvent } from "react";
import { error_message } from "../native/request_error";
import type { RequestFunction } from "../native/request_client";
import { read_account_snapshot } from "../shell";
import { SingleSelect } from "../ui/SingleSelect";
import { useSingleFlight } from "../ui/useSingleFlight";
import {
  formFromTool,
  isFormChanged,
  readSavedSettings,
  toolChoiceLabel,
  type SettingsForm,
  type SettingsTool,
} from "./tool_settings";

const EMPTY_FORM: SettingsForm = { description: "", points: "1", enabled: true };

/** "工具说明与扣分设置": a tool's description, price and availability. The selector is locked while
 *  the form has unsaved changes, so no edit is left behind unseen. */
export function ToolSettingsPanel({
  modules,
  request,
  onSaved,
}: {
  modules: readonly SettingsTool[];
  request: RequestFunction;
  onSaved: () => Promise<unknown>;
}) {
  const [selected, setSelected] = useState<SettingsTool | null>(null);
  const [form, setForm] = useState<SettingsForm>(EMPTY_FORM);
  const [error, setError] = useState("");
  const [status, setStatus] = useState("");
  const flight = useSingleFlight<string>();
  const busy = flight.busy !== null;
  const changed = isFormChanged(selected, form);

  const load = (tool: SettingsTool | null) => {
    setSelected(tool);
    setForm(tool ? formFromTool(tool) : EMPTY_FORM);
    setError("");
    setStatus("");
  };

  const save = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const tool = selected;
    if (!tool) return;
    void flight.run("save", async () => {
      setError("");
      setStatus("");
      try {
        const saved = readSavedSettings(
          await request("/tool-settings", {
            id: tool.id,
            description: form.description,
            points: Number(form.points),
            enabled: form.enabled,
            expectedVersion: tool.settingsVersion,
          }),
        );
        setSelected({
          ...tool,
          description: saved.description,
          points: saved.points,
          enabled: saved.enabled,
          settingsVersion: saved.version,
        });
        setStatus("设置已保存，后续新任务使用新扣分数额；已提交任务的预留额度不变。");
        await onSaved();
      } catch (failure) {
        setError(error_message(failure));
      }
    });
  };

  const readLatest = () =>
    void flight.run("latest", async () => {
      setError("");
      try {
        const snapshot = read_account_snapshot(await request("/me"));
        const latest = (snapshot.modules as SettingsTool[]).find((tool) => tool.id === selected?.id) ?? null;
        load(latest);
        await onSaved();
      } catch (failure) {
        setError(error_message(failure));
      }
    });

  const discard = () => load(modules.find((tool) => tool.id === selected?.id) ?? null);

  return (
    <section className="panel">
      <h2>工具说明与扣分设置</h2>
      <p>说明会显示给客户。调整扣分数额只影响后续新任务；暂停后停止新任务，原成果仍可查看。</p>
      <div className="field">
        <span>选择要调整的工具</span>
        <SingleSelect
          value={selected?.id ?? ""}
          aria-label="选择要调整的工具"
          disabled={busy || changed}
          onChange={(event) => load(modules.find((tool) => tool.id === event.target.value) ?? null)}
        >
          <option value="">请选择工具</option>
          {modules.map((tool) => (
            <option key={tool.id} value={tool.id}>
              {toolChoiceLabel(tool)}
            </option>
          ))}
        </SingleSelect>
      </div>
      {selected ? (
        <form onSubmit={save}>
          <fieldset className="recovery-fields" disabled={busy}>
            <label className="field">
              <span>客户可见的工具说明</span>
              <textarea
                rows={5}
                required
                maxLength={2000}
                value={form.description}
                onChange={(event) => setForm({ ...form, description: event.target.value })}
              />
            </label>
            <label className="field">
              <span>每次新生成扣多少积分</span>
              <input
                type="number"
                required
                min={1}
                max={100000}
                step={1}
                value={form.points}
                onChange={(event) => setForm({ ...form, points: event.target.value })}
              />
            </label>
            <label className="check-line">
              <input
                type="checkbox"
                checked={form.enabled}
                onChange={(event) => setForm({ ...form, enabled: event.target.checked })}
              />
              启用此工具
            </label>
            {changed ? <p className="muted">有未保存修改。保存或放弃后可切换工具。</p> : null}
            <div className="inline-actions">
              <button type="submit" className="button" disabled={!changed}>
                {busy ? "保存中…" : "保存说明、扣分与状态"}
              </button>
              <button type="button" className="button secondary" onClick={discard}>
                放弃未保存修改
              </button>
              <button type="button" className="button secondary" onClick={readLatest}>
                读取最新设置（替换当前填写内容）
              </button>
            </div>
          </fieldset>
        </form>
      ) : null}
      {error ? (
        <p className="error" role="alert">
          {error}
        </p>
      ) : null}
      {status ? <p role="status">{status}</p> : null}
    </section>
  );
}
