import { Children, cloneElement, isValidElement, type ReactNode, useId } from "react";
import { SingleSelect } from "./SingleSelect";

// Controls that take the field's label as their accessible name. Controls defined elsewhere
// (such as the password fields) register themselves with `takes_field_label`.
const labelled_controls = new Set<unknown>(["input", "textarea", "select", SingleSelect]);

export function takes_field_label(control: unknown): void {
  labelled_controls.add(control);
}

export function LabeledField({
  label,
  children,
  className,
}: {
  label: string;
  children?: ReactNode;
  className?: string;
}) {
  const label_id = useId();
  const labelled = Children.map(children, (child) => {
    if (!isValidElement<{ "aria-label"?: string }>(child) || !labelled_controls.has(child.type)) return child;
    if (child.props["aria-label"] !== undefined) return child;
    return cloneElement(child, { "aria-label": label });
  });
  return (
    <div className={className ? `field ${className}` : "field"} role="group" aria-labelledby={label_id}>
      <span id={label_id}>{label}</span>
      {labelled}
    </div>
  );
}
