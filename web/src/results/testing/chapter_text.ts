/** A text of `count` chapters, "## 第1节" on, each one `paragraph` long: the shape of a long result. */
export function chapter_text(count: number, paragraph: string): string {
  return Array.from({ length: count }, (_, index) => `## 第${index + 1}节\n\n${paragraph}\n\n`).join("");
}
