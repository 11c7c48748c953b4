// Stands in for `@ungap/structured-clone` (the build aliases it here): the Markdown-to-HTML step
// copies plain tree nodes with it, which the platform's own `structuredClone` does as well.
export default function structured_clone<T>(value: T): T {
  return structuredClone(value);
}
