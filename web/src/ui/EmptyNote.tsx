import type { ReactNode } from "react";
import { BookIcon } from "./icons";

export function EmptyNote({ children }: { children?: ReactNode }) {
  return (
    <div className="empty">
      <BookIcon aria-hidden="true" />
      <p>{children}</p>
    </div>
  );
}
