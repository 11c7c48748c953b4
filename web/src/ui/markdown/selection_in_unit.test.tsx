import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Cut } from "./document_model";
import { MarkdownUnit, safe_components } from "./MarkdownUnit";
import { found_once, unit_point, unit_source } from "./selection_in_unit";
import { read_whole } from "./whole_reading";

const paragraph = (number: number) => `第 ${number} 段：门店客流与复购需要持续跟进，**重点**核对价格与库存。`;
const TEXT = Array.from({ length: 120 }, (_, at) => paragraph(at + 1)).join("\n\n");

describe("the part of the text a unit is drawn from", () => {
  const WHOLE: Cut = { pieces: [0, 300], units: [0, 100, 200, 300, 400] };
  const PIECES: Cut = { pieces: [0, 150, 300], units: [0, 100, 150, 200, 300] };
  it.each([
    ["a unit of a text read whole: the unit itself", WHOLE, 1, [100, 200]],
    ["a unit of a text read a piece at a time: on to its piece's end", PIECES, 0, [0, 150]],
    ["a piece's last unit: the unit itself", PIECES, 1, [100, 150]],
    ["a unit of the notes after the text: the text's end", WHOLE, 3, [300, 300]],
  ] as const)("%s", (_, cut, unit, source) => {
    expect(unit_source(cut, unit, 300)).toEqual(source);
  });
});

describe("a point placed by the drawn characters around it", () => {
  const text = "甲乙丙丁，甲乙，戊己庚辛";
  it.each([
    ["found once", "戊己庚辛", 2, 8 + 2],
    ["found twice", "甲乙", 1, null],
    ["too short to tell", "，", 0, null],
    ["found only past the part searched", "戊己庚辛", 0, null, [0, 10]],
  ] as const)("%s", (_, drawn, at, offset, source: readonly [number, number] = [0, text.length]) => {
    expect(found_once(text, source, drawn, at)).toBe(offset);
  });
});

describe("a point in a drawn unit", () => {
  const { cut, blocks } = read_whole(TEXT);
  const drawn = safe_components();
  const unit = 1;
  const source = unit_source(cut, unit, TEXT.length);
  const draw = (before?: typeof blocks) => (
    <MarkdownUnit text={TEXT} cut={cut} unit={unit} blocks={blocks} before={before} drawn={drawn} />
  );
  const first_text = (holder: HTMLElement, start: string) =>
    [...holder.querySelectorAll("p")].find((element) => element.textContent!.startsWith(start))!.firstChild as Text;

  it("is placed exactly where its characters are written once, else at the unit's edge outside the selection", () => {
    expect(cut.units.length).toBeGreaterThan(3);
    const { container } = render(draw());
    const number = Number(/^第 (\d+) 段/.exec(container.querySelector("p")!.textContent!)![1]) + 2;
    const own = first_text(container, `第 ${number} 段：`);
    const repeated = own.parentElement!.querySelector("strong")!.firstChild as Text;
    const cases = [
      [own, 3, "start", TEXT.indexOf(`第 ${number} 段：`) + 3],
      [own, 3, "end", TEXT.indexOf(`第 ${number} 段：`) + 3],
      [repeated, 1, "start", source[0]],
      [repeated, 1, "end", source[1]],
      [container, 0, "start", source[0]],
    ] as const;
    for (const [node, offset, side, at] of cases) {
      expect(unit_point(TEXT, source, container, { node, offset }, side)).toBe(at);
    }
  });

  it("keeps a selection in its blocks when the unseen copy of the block before comes", () => {
    const { container, rerender } = render(draw());
    const node = container.querySelector("p")!.firstChild as Text;
    const data = node.data;
    document.getSelection()!.setBaseAndExtent(node, 2, node, 4);
    act(() => rerender(draw(blocks)));
    expect(container.querySelector(".cv-unit-seam")).not.toBeNull();
    expect(node.isConnected && node.data).toBe(data);
    expect(document.getSelection()!.anchorNode).toBe(node);
  });
});
