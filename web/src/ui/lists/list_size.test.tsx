import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PlainTextRuns } from "../plain_text/PlainTextRuns";
import { SingleSelect } from "../SingleSelect";
import { lay_out_lists, scroll_list } from "../testing/list_layout";
import { type EntriesKind, WindowedEntries } from "./WindowedEntries";

// Each entry says its number, so that its place can be checked against what it shows.
const entry = (index: number) => <button type="button">{`条目${index}`}</button>;

/** Every drawn item of `list`: the place it tells, the list's size it tells, and the number it shows. */
function told(list: HTMLElement) {
  return within(list)
    .getAllByRole("listitem")
    .map((item) => ({
      place: Number(item.getAttribute("aria-posinset")),
      size: Number(item.getAttribute("aria-setsize")),
      shows: Number(
        /条目(\d+)|^(\d+)\./
          .exec(item.textContent ?? "")
          ?.slice(1)
          .find(Boolean),
      ),
    }));
}

// Each drawn item tells the list's whole size and its own place, which is the entry it draws.
function expect_told(list: HTMLElement, count: number) {
  const items = told(list);
  expect(items.length).toBeGreaterThan(0);
  for (const item of items) expect(item).toEqual({ place: item.shows + 1, size: count, shows: item.shows });
  return items;
}

describe("a windowed list tells its size and each entry's place", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each<[string, EntriesKind, number]>([
    ["a long list of blocks, drawn near its view", "div", 3_000],
    ["a short list of blocks, drawn whole", "div", 4],
    ["a numbered list", "ol", 300],
    ["a bulleted list", "ul", 2],
  ])("%s", (_, kind, count) => {
    render(<WindowedEntries as={kind} lengths={Array.from({ length: count }, () => 20)} entry={entry} />);
    const list = screen.getByRole("list");
    const items = expect_told(list, count);
    if (count > 100) expect(items.length).toBeLessThan(count);
  });

  it("leaves a text's runs as the text they are, with no list", () => {
    const { container } = render(<PlainTextRuns text={"第一行\n\n第二行"} />);
    expect(screen.queryByRole("list")).toBeNull();
    expect(container.querySelector("[aria-setsize], [aria-posinset]")).toBeNull();
  });

  it("tells a long chooser's size and its entries' places wherever it is scrolled", async () => {
    const ROW = 44;
    lay_out_lists(".choice-options", 280, ROW);
    const user = userEvent.setup();
    render(
      <SingleSelect aria-label="城市">
        {Array.from({ length: 500 }, (_, index) => (
          <option key={index} value={String(index)}>{`${index}. 城市`}</option>
        ))}
      </SingleSelect>,
    );
    await user.click(screen.getByRole("button", { name: /^城市 / }));
    const options = await screen.findByRole("group", { name: "城市选项" });
    const list = within(options).getByRole("list");
    expect(told(list)[0].place).toBe(1);
    expect_told(list, 500);
    scroll_list(options, 300 * ROW);
    const places = expect_told(list, 500).map((item) => item.place);
    expect(places).toContain(301);
    expect(places.length).toBeLessThan(100);
  });
});
