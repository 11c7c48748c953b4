import type { ReactNode } from "react";
import { BrandBlock } from "../account/BrandBlock";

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
        {error ? (
          <div className="error" role="alert">
            {error}
          </div>
        ) : null}
        {children}
      </section>
    </main>
  );
}
