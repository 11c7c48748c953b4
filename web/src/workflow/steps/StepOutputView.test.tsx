import { render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { read_workflow } from "../api/records";
import { StepOutputView } from "./StepOutputView";

const output_with = (fields: Record<string, unknown>) =>
  read_workflow({ id: "wf", steps: [{ output: { title: "题", status: "draft", ...fields } }] }).steps[0].output!;

const notes = (count: number) => Array.from({ length: count }, (_, i) => `核对提示${i}`);

describe("StepOutputView's lists", () => {
  it.each([
    ["a few review notes, all drawn", 3, 3, 3],
    ["50,000 review notes, those at the view only", 50_000, 2, 100],
  ])("draws %s", (_, count, least, most) => {
    render(<StepOutputView output={output_with({ reviewNotes: notes(count) })} />);
    const list = within(screen.getByText("使用前请核对").parentElement!).getByRole("list");
    const drawn = within(list).getAllByRole("listitem");
    expect(drawn[0]).toHaveTextContent("核对提示0");
    expect(drawn.length).toBeGreaterThanOrEqual(least);
    expect(drawn.length).toBeLessThanOrEqual(most);
    expect(drawn.at(-1)).toHaveTextContent(`核对提示${drawn.length - 1}`);
  });

  it("draws the first of 20,000 evidence notes with their quotes, and not the rest", () => {
    const evidence = notes(20_000).map((note, i) => ({ quote: `依据${i}`, note }));
    render(<StepOutputView output={output_with({ evidenceNotes: evidence })} />);
    expect(screen.getByText("依据0")).toBeInTheDocument();
    expect(screen.getByText("核对提示0")).toBeInTheDocument();
    expect(document.querySelectorAll("blockquote").length).toBeLessThan(100);
    expect(screen.queryByText("核对提示19999")).toBeNull();
  });
});
