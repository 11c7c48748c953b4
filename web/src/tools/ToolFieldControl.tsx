import { SingleSelect } from "../ui/SingleSelect";
import { TagMultiSelect } from "../ui/TagMultiSelect";
import { AudienceDataEditor } from "./editors/AudienceDataEditor";
import { CompetitorDataEditor } from "./editors/CompetitorDataEditor";
import { ConversionDataEditor } from "./editors/ConversionDataEditor";
import { AccountReferenceEditor, VideoReferenceEditor } from "./editors/ReferenceEditors";
import { VideoDataTableEditor } from "./editors/VideoDataTableEditor";
import type { ToolField, ToolValues } from "./tool_fields";

export interface FieldControlProps {
  field: ToolField;
  label: string;
  values: Readonly<ToolValues>;
  onValue: (text: string) => void;
}

/** The control of one form field, chosen by its kind; a field with a single option is fixed. */
export function ToolFieldControl({ field, label, values, onValue }: FieldControlProps) {
  const value = values[field.name] ?? "";
  const options = field.options ?? [];
  const required = field.required !== false;
  if (options.length === 1) return <p className="fixed-value">{options[0]}</p>;
  const editor = { value, onChange: onValue };
  switch (field.type) {
    case "datalist":
      return <TagMultiSelect label={label} options={options} value={value} onChange={onValue} required={required} />;
    case "competitor-data":
      return <CompetitorDataEditor {...editor} />;
    case "account-reference":
      return <AccountReferenceEditor {...editor} />;
    case "video-reference":
      return <VideoReferenceEditor {...editor} focus={values.focus ?? ""} />;
    case "audience-data":
      return <AudienceDataEditor {...editor} />;
    case "conversion-data":
      return <ConversionDataEditor {...editor} />;
    case "data-table":
      return <VideoDataTableEditor {...editor} />;
    case "date":
      return (
        <input
          type="date"
          aria-label={label}
          name={field.name}
          required={required}
          value={value}
          onChange={(event) => onValue(event.target.value)}
        />
      );
    case "select":
      return (
        <SingleSelect
          aria-label={label}
          name={field.name}
          required={required}
          value={value}
          onChange={(event) => onValue(event.target.value)}
        >
          <option value="">请选择</option>
          {options.map((option) => (
            <option key={option} value={option}>
              {option}
            </option>
          ))}
        </SingleSelect>
      );
    default:
      return (
        <>
          <textarea
            aria-label={label}
            name={field.name}
            rows={field.type === "textarea" ? 4 : 2}
            placeholder={field.placeholder || "请填写真实情况"}
            required={required}
            value={value}
            onChange={(event) => onValue(event.target.value)}
          />
          {options.length > 0 ? (
            <div className="suggestions">
              {options.map((option) => (
                <button type="button" key={option} onClick={() => onValue(option)}>
                  {option}
                </button>
              ))}
            </div>
          ) : null}
        </>
      );
  }
}
