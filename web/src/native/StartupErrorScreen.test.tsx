import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { StartupErrorScreen } from "./StartupErrorScreen";

describe("StartupErrorScreen", () => {
  it.each([
    ["当前系统仅供编译检查，登录请使用 Windows 或安卓安装版", "当前系统仅供编译检查，登录请使用 Windows 或安卓安装版"],
    [new Error("安装版安全状态无效，请重新打开软件。"), "安装版安全状态无效，请重新打开软件。"],
    [{ message: "not an error object" }, "安装版连接未完成，请联系支持人员。"],
  ])("shows why the interface did not start for %j", (error, text) => {
    render(<StartupErrorScreen error={error} />);
    const alert = screen.getByRole("alert");
    expect(alert).toHaveTextContent("暂时无法启动Selvane");
    expect(alert).toHaveTextContent(text);
    expect(screen.getByRole("button", { name: "重试启动" })).toHaveClass("text-button");
  });
});
