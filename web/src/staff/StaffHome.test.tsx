import { render, screen } from "@testing-library/react";
import type { AccountSnapshot } from "../shell";
import { expect_printed_error } from "../ui/testing/printed";
import { StaffHome } from "./StaffHome";

describe("the staff home", () => {
  it.each([
    ["a notice title that is no text", [{ id: "n1", title: { bad: 1 } }], /Objects are not valid as a React child/],
    ["a notice that is no record", [null], /Cannot read properties of null/],
    ["a notice list that is a text", "维护", /notices\.map is not a function/],
  ])("loses only the notices panel with %s", (_, notices, failure) => {
    // React reports the failure the panel's boundary catches.
    expect_printed_error(failure);
    const snapshot = {
      account: { id: "s1", username: "13900000000", name: "韩工", role: "technical" },
      notices,
    } as unknown as AccountSnapshot;
    render(<StaffHome snapshot={snapshot} goToView={() => undefined} />);
    expect(screen.getByRole("alert")).toHaveTextContent("这部分内容暂时无法显示，页面其他部分仍可使用。");
    expect(screen.getByRole("heading", { name: "韩工，你好" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "当前身份的工作边界" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /进入工作区/ })).toBeInTheDocument();
  });
});
