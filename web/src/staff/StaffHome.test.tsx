import { render, screen } from "@testing-library/react";
import type { AccountSnapshot } from "../shell";
import { StaffHome } from "./StaffHome";

describe("the staff home", () => {
  it.each([
    ["a notice title that is no text", [{ id: "n1", title: { bad: 1 } }]],
    ["a notice that is no record", [null]],
    ["a notice list that is a text", "维护"],
  ])("loses only the notices panel with %s", (_, notices) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const snapshot = {
      account: { id: "s1", username: "13900000000", name: "韩工", role: "technical" },
      notices,
    } as unknown as AccountSnapshot;
    render(<StaffHome snapshot={snapshot} goToView={() => undefined} />);
    expect(screen.getByRole("alert")).toHaveTextContent("这部分内容暂时无法显示，页面其他部分仍可使用。");
    expect(screen.getByRole("heading", { name: "韩工，你好" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "当前身份的工作边界" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /进入工作区/ })).toBeInTheDocument();
    vi.restoreAllMocks();
  });
});
