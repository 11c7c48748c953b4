import type { ReactNode } from "react";

// Submits its form when it has no click action of its own.
export function FormButton({
  children,
  onClick,
  secondary = false,
  disabled = false,
}: {
  children?: ReactNode;
  onClick?: () => void;
  secondary?: boolean;
  disabled?: boolean;
}) {
  return (
    <button
      type={onClick ? "button" : "submit"}
      className={secondary ? "button secondary" : "button"}
      onClick={onClick}
      disabled={disabled}
    >
      {children}
    </button>
  );
}
