import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { navigate, usePath } from "./path_router";

function ShowPath() {
  return <p>{usePath()}</p>;
}

afterEach(() => {
  vi.unstubAllGlobals();
  window.history.replaceState({}, "", "/");
});

describe("path_router", () => {
  it("pushes a new entry, does nothing for the shown path and follows the browser's back", async () => {
    render(<ShowPath />);
    const length = window.history.length;
    act(() => navigate("/membership"));
    expect(screen.getByText("/membership")).toBeInTheDocument();
    expect(window.history.length).toBe(length + 1);
    act(() => navigate("/membership"));
    expect(window.history.length).toBe(length + 1);
    act(() => navigate("/results", true));
    expect(window.history.length).toBe(length + 1);
    expect(window.location.pathname).toBe("/results");
    await act(async () => {
      window.history.back();
      await new Promise((resolve) => window.addEventListener("popstate", resolve, { once: true }));
    });
    expect(screen.getByText("/")).toBeInTheDocument();
  });

  it("replaces the entry on an Android user agent", () => {
    vi.stubGlobal("navigator", { userAgent: "Mozilla/5.0 (Linux; ANDROID 14)" });
    const length = window.history.length;
    navigate("/learning");
    expect(window.history.length).toBe(length);
    expect(window.location.pathname).toBe("/learning");
  });
});
