import { read_value, write_value, type DataFormat } from "../data_formats";

export interface EditorProps {
  value: string;
  onChange: (text: string) => void;
}

/** The value an editor shows, read from the stored text on every render, and the write of a
 *  changed value as a complete new text. */
export function editor_value<V extends Record<string, unknown>>(
  format: DataFormat<V>,
  { value, onChange }: EditorProps,
) {
  const read = read_value(format, value);
  return { read, write: (next: V) => onChange(write_value(next)) };
}

/** Replaces one entry of a list. */
export function replaced<T>(list: readonly T[], index: number, entry: T): T[] {
  return list.map((item, at) => (at === index ? entry : item));
}

export function removed<T>(list: readonly T[], index: number): T[] {
  return list.filter((_, at) => at !== index);
}
