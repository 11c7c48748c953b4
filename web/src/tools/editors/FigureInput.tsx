import { figure_text } from "../data_formats";

/** A number input whose text is the figure, "" when unknown or not a valid number. */
export function FigureInput({
  label,
  value,
  onChange,
  max,
  step = "1",
  placeholder = "未知留空",
}: {
  label: string;
  value: string;
  onChange: (text: string) => void;
  max?: number;
  step?: string;
  placeholder?: string;
}) {
  return (
    <input
      type="number"
      aria-label={label}
      min={0}
      max={max}
      step={step}
      placeholder={placeholder}
      value={value}
      onChange={(event) => onChange(figure_text(event.currentTarget))}
    />
  );
}
