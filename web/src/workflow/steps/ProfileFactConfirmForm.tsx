import { useState, type FormEvent } from "react";
import { useSingleFlight } from "../../ui/useSingleFlight";
import { error_message } from "../../native/request_error";
import { ProfileFieldControl } from "../controls/ProfileFieldControl";
import { BusinessProfileFields, is_profile_complete, type BusinessProfile } from "../catalogue/business_profile";

interface Props {
  profile: BusinessProfile;
  onSave: (profile: BusinessProfile) => Promise<void>;
  pending?: boolean;
}

const TEXT_NOT_SAVED = "资料尚未保存，请稍后重试。";

/** The twelve business-profile facts, confirmed as true before a first positioning. */
export function ProfileFactConfirmForm({ profile, onSave, pending = false }: Props) {
  const [values, setValues] = useState<BusinessProfile>(() => ({ ...profile }));
  const [ticked, setTicked] = useState(false);
  const [error, setError] = useState("");
  const flight = useSingleFlight();
  const complete = is_profile_complete(values);

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!complete || !ticked || pending) return;
    void flight.run(true, async () => {
      setError("");
      try {
        await onSave(values);
        setTicked(false);
      } catch (failure) {
        setError(error_message(failure, TEXT_NOT_SAVED));
      }
    });
  };

  return (
    <form className="r1-profile-expand" onSubmit={submit}>
      <p className="muted">
        按实际情况选择，也可自定义；不确定的内容可暂留本页，未核实前不能确认保存。未保存草稿离开本页会丢失。
      </p>
      <p className="muted">切换行业不会替换已填品类或项目，请重新核对它们是否适用。</p>
      <fieldset disabled={pending}>
        {BusinessProfileFields.map((row) => (
          <ProfileFieldControl
            key={row.key}
            field={row}
            value={values[row.key] ?? ""}
            industry={values.industry ?? ""}
            onChange={(value: string) => {
              setValues((held) => ({ ...held, [row.key]: value }));
              setTicked(false);
            }}
          />
        ))}
      </fieldset>
      <label className="check-line">
        <input
          type="checkbox"
          checked={ticked}
          disabled={pending || !complete}
          onChange={(event) => setTicked(event.target.checked)}
        />
        <span>我已核对以上 12 项真实资料</span>
      </label>
      {error ? (
        <p className="error" role="alert">
          {error}
        </p>
      ) : null}
      <button type="submit" className="button" disabled={pending || !complete || !ticked}>
        {pending ? "正在保存…" : "确认并保存档案"}
      </button>
      <p className="muted">保存后可明确启动首次定位；保存资料本身不会调用 AI。</p>
    </form>
  );
}
