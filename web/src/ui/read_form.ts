import type { FormEvent } from "react";

// The named text values of the submitted form; the last value of a repeated name wins.
export function read_form(event: FormEvent<HTMLFormElement> | SubmitEvent): Record<string, string> {
  const form = event.currentTarget as HTMLFormElement;
  const values: Record<string, string> = {};
  for (const [name, value] of new FormData(form)) {
    if (typeof value === "string") values[name] = value;
  }
  return values;
}
