import { useId, useState } from "react";
import {
  ADDRESS_NOT_APPLICABLE,
  ADDRESS_UNPUBLISHED,
  is_multi_choice_key,
  is_none_choice,
  merge_profile_choice,
  profile_choices,
  type ProfileFieldRow,
} from "../catalogue/business_profile";
import { ChoiceControl } from "./ChoiceControl";

export interface ProfileFieldControlProps {
  field: ProfileFieldRow;
  value: string;
  industry: string;
  onChange: (value: string) => void;
}

const ADDRESS_HIDDEN = "不公开详细地址";
const ADDRESS_TYPED = "主动填写详细地址";
const ADDRESS_CHOICES = [ADDRESS_HIDDEN, ADDRESS_TYPED, ADDRESS_NOT_APPLICABLE];
const SUGGESTED_KEYS = new Set(["category", "primaryServices", "secondaryServices"]);

const is_address_word = (value: string) => value === ADDRESS_UNPUBLISHED || value === ADDRESS_NOT_APPLICABLE;

function address_shown(value: string): string {
  if (value === ADDRESS_UNPUBLISHED) return ADDRESS_HIDDEN;
  if (value === ADDRESS_NOT_APPLICABLE) return ADDRESS_NOT_APPLICABLE;
  return value === "" ? "" : "已填写详细地址";
}

/** Edits one key of a business profile with the entry that suits the key, plus undo and restore. */
export function ProfileFieldControl({ field, value, industry, onChange }: ProfileFieldControlProps) {
  const { key, label } = field;
  const caption_id = useId();
  const [starting] = useState(value);
  const [last_custom, set_last_custom] = useState(value);
  const [undo, set_undo] = useState<string | null>(null);
  const [custom_open, set_custom_open] = useState(false);
  const [typed_address, set_typed_address] = useState(is_address_word(value) ? "" : value);
  const [address_open, set_address_open] = useState(false);

  const choices = profile_choices(industry, key);
  const multi = is_multi_choice_key(key);

  const change_with_undo = (next: string) => {
    if (next !== value) set_undo(value);
    onChange(next);
  };

  const restore = (restored: string) => {
    onChange(restored);
    set_custom_open(false);
    set_address_open(false);
    if (key === "address" && !is_address_word(restored)) set_typed_address(restored);
  };

  const type_text = (text: string) => {
    set_last_custom(text);
    onChange(text);
  };

  const choose_address = (choice: string) => {
    const remembered = address_open ? value : typed_address;
    if (address_open) set_typed_address(value);
    set_address_open(choice === ADDRESS_TYPED);
    if (choice === ADDRESS_HIDDEN) change_with_undo(ADDRESS_UNPUBLISHED);
    else if (choice === ADDRESS_NOT_APPLICABLE) change_with_undo(ADDRESS_NOT_APPLICABLE);
    else change_with_undo(remembered);
  };

  const clear = () => {
    if (key === "address") {
      if (address_open) set_typed_address(value);
      set_address_open(false);
    }
    set_custom_open(false);
    change_with_undo("");
  };

  const entry = () => {
    if (key === "address") {
      return (
        <>
          <ChoiceControl
            label="地址公开方式"
            value={address_shown(value)}
            options={ADDRESS_CHOICES}
            onChange={choose_address}
          />
          {address_open && (
            <input
              aria-label={label}
              placeholder="仅在愿意提供时填写"
              value={value}
              onChange={(event) => {
                set_typed_address(event.target.value);
                onChange(event.target.value);
              }}
            />
          )}
          <small>此前填写保留在本页，主动填写时可继续编辑。</small>
        </>
      );
    }
    if (multi) {
      return (
        <>
          <ChoiceControl
            label={label}
            value={value}
            options={choices}
            multiple
            onChange={(reported) => {
              set_custom_open(false);
              change_with_undo(merge_profile_choice(value, reported));
            }}
            onCustom={() => set_custom_open(true)}
          />
          {custom_open && (
            <label>
              自定义项目（多项用“；”分隔）
              <textarea
                aria-label={`${label}补充内容`}
                rows={2}
                value={value}
                onChange={(event) => change_with_undo(merge_profile_choice(value, event.target.value))}
              />
            </label>
          )}
          {choices.some(is_none_choice) && <small>“无／不涉及”与具体项目互斥，切换可撤销。</small>}
        </>
      );
    }
    if (choices.length > 0 || key === "category") {
      return (
        <>
          <ChoiceControl
            label={label}
            value={value}
            options={choices}
            onChange={(choice) => {
              set_custom_open(false);
              change_with_undo(choice);
            }}
            onCustom={() => set_custom_open(true)}
          />
          {custom_open && (
            <input
              aria-label={label}
              placeholder="填写自定义内容"
              value={value}
              onChange={(event) => type_text(event.target.value)}
            />
          )}
        </>
      );
    }
    return (
      <input
        aria-label={label}
        placeholder={key === "city" ? "填写城市和区县" : "简短补充真实人设或优势"}
        value={value}
        onChange={(event) => type_text(event.target.value)}
      />
    );
  };

  const can_restore_custom =
    key !== "address" && !multi && last_custom !== "" && last_custom !== value && last_custom !== starting;
  return (
    <div className="r1-field" role="group" aria-labelledby={caption_id}>
      <span id={caption_id}>{`${label} *`}</span>
      {entry()}
      {SUGGESTED_KEYS.has(key) && <small>行业建议仅供选择，无合适项可在下拉中自定义。</small>}
      <div className="r1-actions">
        {can_restore_custom && (
          <button type="button" className="text-button" onClick={() => restore(last_custom)}>
            {`恢复${label}自定义内容`}
          </button>
        )}
        {value !== "" && (
          <button type="button" className="text-button" onClick={clear}>
            {`清空${label}`}
          </button>
        )}
        {undo !== null && undo !== value && (
          <button
            type="button"
            className="text-button"
            onClick={() => {
              restore(undo);
              set_undo(null);
            }}
          >
            {`撤销${label}选择或清空`}
          </button>
        )}
        {starting !== "" && starting !== value && (
          <button type="button" className="text-button" onClick={() => restore(starting)}>
            {`恢复${label}原值`}
          </button>
        )}
      </div>
    </div>
  );
}
