import type { ReactNode } from "react";
import { BrandBlock } from "./BrandBlock";
import { ErrorAlert } from "../ui/ErrorAlert";

interface Props {
  heading: string;
  text: string;
  error?: string;
  children?: ReactNode;
}

/** The full-page frame of a lifecycle screen: brand, heading, text, error, action. */
export function LifecycleScreen({ heading, text, error, children }: Props) {
  return (
    <main className="lifecycle-receipt corvala-shell">
      <section className="panel">
        <BrandBlock />
        <h1>{heading}</h1>
        <p>{text}</p>
        <ErrorAlert text={error} />
        {children}
      </section>
    </main>
  );
}
