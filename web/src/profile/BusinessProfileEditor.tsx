import { useRef, useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { is_outcome_unknown } from "../native/request_error";
import { ErrorAlert } from "../ui/ErrorAlert";
import { useSingleFlight } from "../ui/useSingleFlight";
import {
  BusinessProfileFields,
  is_multi_choice_key,
  profile_choices,
  type ProfileFieldRow,
  type ProfileKey,
} from "../workflow/catalogue/business_profile";
import { PLATFORM_KEYS, PlatformLabels } from "../workflow/api/labels";
import { DiscardEditsQuestion } from "./DiscardEditsQuestion";
import {
  is_choice_pressed,
  loaded_values,
  missing_entries,
  press_choice,
  profile_save_body,
  profile_save_error_text,
  read_profile_snapshot,
  RequiredProfileKeys,
  type BusinessProfileSnapshot,
  type HeldProfileValues,
} from "./profile_editor";
import { useOnboardingViewport } from "./useOnboardingViewport";
import { useUnsavedProfileEdits } from "./unsaved_profile_edits";

export interface BusinessProfileEditorProps {
  snapshot: BusinessProfileSnapshot;
  /** The account's name; the editor shows it, and follows its changes, until the user edits it. */
  nickname: string;
  request: RequestFunction;
  /** Takes the saved snapshot and the success line, which a host that starts the editor afresh
   *  for the new version hands to the new editor as `savedText`. */
  onSaved: (snapshot: BusinessProfileSnapshot, successText: string) => Promise<void>;
  savedText?: string;
  onReload: () => Promise<unknown>;
  onLogout?: () => void;
  firstUse?: boolean;
}

const FIELD_LIMIT = 2000;
const TEXT_CHECKED = "已读取最新保存状态。";

function FactField({
  row,
  value,
  industry,
  disabled,
  onChange,
}: {
  row: ProfileFieldRow;
  value: string;
  industry: string;
  disabled: boolean;
  onChange: (value: string) => void;
}) {
  const required = RequiredProfileKeys.includes(row.key);
  const label = row.label + (required ? " *" : "");
  const choices = profile_choices(industry, row.key);
  const id = "business-profile-" + row.key;
  return (
    <div className="field business-profile-field">
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        name={row.key}
        autoComplete="off"
        maxLength={FIELD_LIMIT}
        required={required}
        disabled={disabled}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
      {choices.length > 0 ? (
        <>
          <small>可直接填写，也可点选常用项{is_multi_choice_key(row.key) ? "（可多选）" : ""}。</small>
          <div className="business-profile-options" role="group" aria-label={row.label + "常用选项"}>
            {choices.map((choice) => (
              <button
                key={choice}
                type="button"
                aria-pressed={is_choice_pressed(row.key, value, choice)}
                disabled={disabled}
                onClick={() => onChange(press_choice(row.key, value, choice))}
              >
                {choice}
              </button>
            ))}
          </div>
        </>
      ) : null}
    </div>
  );
}

/** The store's facts, platforms, public address and nickname, saved with the version the
 *  editor was opened at; a save whose outcome is unknown blocks the form until it is re-read. */
export function BusinessProfileEditor(props: BusinessProfileEditorProps) {
  const { snapshot, request, onSaved, onReload, onLogout, firstUse = false } = props;
  const [held, setHeld] = useState(() => loaded_values(snapshot));
  const { profile, platforms, publicAddress } = held;
  const nickname = held.nickname ?? props.nickname;
  const [confirmed, setConfirmed] = useState(false);
  const [askingDiscard, setAskingDiscard] = useState(false);
  const [unknown, setUnknown] = useState(false);
  const [error, setError] = useState("");
  const [success, setSuccess] = useState(props.savedText ?? "");
  const requestId = useRef(crypto.randomUUID());
  const flight = useSingleFlight();
  const busy = flight.busy !== null;
  const root = useRef<HTMLElement>(null);
  useOnboardingViewport(root, firstUse);
  const edited = useUnsavedProfileEdits(snapshot, props.nickname, { nickname, profile, platforms, publicAddress });
  const locked = busy || unknown;

  const restart = () => {
    requestId.current = crypto.randomUUID();
    setConfirmed(false);
    setAskingDiscard(false);
    setError("");
    setSuccess("");
  };
  const change = (next: (now: HeldProfileValues) => Partial<HeldProfileValues>) => {
    restart();
    setHeld((now) => ({ ...now, ...next(now) }));
  };
  const setFact = (key: ProfileKey, value: string) => change((now) => ({ profile: { ...now.profile, [key]: value } }));
  const discard = () => {
    restart();
    setHeld(loaded_values(snapshot));
  };
  const missing = missing_entries(profile, platforms, nickname);

  const guarded = (work: () => Promise<void>) =>
    flight.run(true, async () => {
      setError("");
      await work();
    });

  const save = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (busy || unknown) return;
    if (missing.length > 0) {
      setError("请先填写：" + missing.join("、"));
      return;
    }
    if (!confirmed) {
      setError("请先核对并确认填写的资料。");
      return;
    }
    setAskingDiscard(false);
    const body = profile_save_body(snapshot.version, requestId.current, profile, platforms, publicAddress);
    void guarded(async () => {
      try {
        if (nickname.trim() !== props.nickname.trim()) await request("/account/nickname", { name: nickname.trim() });
        const saved = read_profile_snapshot(await request("/business-profile", body));
        const text = firstUse ? "资料已保存，可以进入工作台。" : "资料已保存。";
        await onSaved(saved, text);
        // Saved: the name is the account's again, and the editor follows it from here.
        setHeld((now) => ({ ...now, nickname: null }));
        setSuccess(text);
        setConfirmed(false);
      } catch (failure) {
        setError(profile_save_error_text(failure));
        if (is_outcome_unknown(failure)) setUnknown(true);
      }
    });
  };

  const check = () =>
    void guarded(async () => {
      try {
        const reply = read_profile_snapshot(await onReload());
        setUnknown(false);
        if (reply.version !== snapshot.version || (firstUse && reply.ready)) {
          await onSaved(reply, TEXT_CHECKED);
          setSuccess(TEXT_CHECKED);
        } else {
          setError("尚未查到本次资料更新。请核对填写内容后重试。");
        }
      } catch (failure) {
        setError(profile_save_error_text(failure));
      }
    });

  const required = BusinessProfileFields.filter(({ key }) => RequiredProfileKeys.includes(key));
  const optional = BusinessProfileFields.filter(({ key }) => !RequiredProfileKeys.includes(key));
  const industry = profile.industry ?? "";
  const fact = (row: ProfileFieldRow) => (
    <FactField
      key={row.key}
      row={row}
      value={profile[row.key] ?? ""}
      industry={industry}
      disabled={locked}
      onChange={(value) => setFact(row.key, value)}
    />
  );

  return (
    <section ref={root} className="panel profile-panel business-profile-panel" aria-label="经营资料">
      <div className="page-heading">
        <h1>{firstUse ? "填写经营资料" : "我的经营资料"}</h1>
      </div>
      <form aria-busy={busy} onSubmit={save}>
        <fieldset disabled={locked}>
          <label className="field business-profile-nickname">
            <span>昵称 *</span>
            <input
              name="nickname"
              autoComplete="nickname"
              maxLength={50}
              required
              value={nickname}
              onChange={(event) => change(() => ({ nickname: event.target.value }))}
            />
            <small>仅用于展示，登录仍使用手机号。</small>
          </label>
          <div className="profile-form-grid">
            <section className="profile-column">
              <h2>经营情况</h2>
              {required.map(fact)}
            </section>
            <section className="profile-column">
              <h2>使用平台</h2>
              <p className="muted">选择你会使用的平台；每次任务只选择一个目标平台。</p>
              {PLATFORM_KEYS.map((platform) => (
                <label key={platform} className="check-line">
                  <input
                    type="checkbox"
                    name="platforms"
                    value={platform}
                    checked={platforms.includes(platform)}
                    onChange={(event) => {
                      const on = event.target.checked;
                      change((now) => ({
                        platforms: on
                          ? [...now.platforms, platform]
                          : now.platforms.filter((entry) => entry !== platform),
                      }));
                    }}
                  />
                  <span>{PlatformLabels[platform]}</span>
                </label>
              ))}
            </section>
          </div>
          <details className="business-profile-extra">
            <summary>补充经营资料（可选）</summary>
            <div className="profile-form-grid">
              <section className="profile-column">{optional.slice(0, 5).map(fact)}</section>
              <section className="profile-column">
                {optional.slice(5).map(fact)}
                <div className="field business-profile-field">
                  <label htmlFor="business-profile-public-address">对外公开地址（可选）</label>
                  <input
                    id="business-profile-public-address"
                    name="publicAddress"
                    aria-label="对外公开地址"
                    autoComplete="street-address"
                    maxLength={FIELD_LIMIT}
                    value={publicAddress}
                    onChange={(event) => change(() => ({ publicAddress: event.target.value }))}
                  />
                  <small>仅在愿意对外展示时填写；不会自动公开真实门店地址。</small>
                </div>
              </section>
            </div>
          </details>
          <label className="check-line business-profile-confirm">
            <input
              type="checkbox"
              required
              checked={confirmed}
              onChange={(event) => setConfirmed(event.target.checked)}
            />
            <span>我已核对本页填写的经营资料真实、准确</span>
          </label>
        </fieldset>
        <ErrorAlert text={error} />
        {success ? <p role="status">{success}</p> : null}
        {missing.length > 0 ? <p className="muted">还需填写：{missing.join("、")}。</p> : null}
        <button type="submit" className="button" disabled={locked}>
          {busy ? "正在保存…" : firstUse ? "保存并进入工作台" : "保存资料"}
        </button>
        {edited && !askingDiscard ? (
          <button type="button" className="button secondary" disabled={locked} onClick={() => setAskingDiscard(true)}>
            放弃本次修改
          </button>
        ) : null}
        {edited && askingDiscard ? (
          <DiscardEditsQuestion onKeep={() => setAskingDiscard(false)} onDiscard={discard} />
        ) : null}
      </form>
      {unknown ? (
        <div className="business-profile-unknown">
          <p>保存结果尚未确认，请先读取服务端状态，避免重复提交。</p>
          <button type="button" className="button secondary" disabled={busy} onClick={check}>
            {busy ? "正在核对…" : "核对保存结果"}
          </button>
        </div>
      ) : null}
      {onLogout ? (
        <button type="button" className="text-button" disabled={locked} onClick={onLogout}>
          退出登录
        </button>
      ) : null}
    </section>
  );
}
