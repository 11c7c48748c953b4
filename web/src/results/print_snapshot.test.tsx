import { act } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { invalidate_print_job, track_print_account } from "../shell";
import { create_print_snapshot, wait_for_after_print } from "./print_snapshot";

const snapshot_section = () => document.getElementById("result-print-snapshot");
// The snapshot draws in a React root of its own, outside the testing library's: the test wraps it.
const snapshot_of = (title: string, text: string) => act(() => create_print_snapshot(title, text));

afterEach(() => {
  act(() => {
    invalidate_print_job();
    track_print_account(null);
  });
});

describe("print snapshot", () => {
  it("puts the title and the safe Markdown into the page until released", async () => {
    const snapshot = await snapshot_of(
      "60秒口播脚本",
      "类型\n\n1. 类型\n\n正文 [链接](https://example.com) ![图](x.png) <img src=x onerror=alert(1)>",
    );
    await act(() => snapshot.ready);
    const section = snapshot_section();
    expect(section?.getAttribute("aria-hidden")).toBe("true");
    expect(document.body.lastElementChild).toBe(section);
    expect(document.body).toHaveClass("result-print-active");
    expect(section?.querySelector(".result-print-sheet > h1")?.textContent).toBe("60秒口播脚本");
    const body = section!.querySelector(".result-print-body")!;
    expect(body.querySelector("p")).toHaveClass("result-print-field-label");
    expect(body.querySelector("li")).toHaveClass("result-print-field-list-item");
    expect(body.querySelector("a, img")).toBeNull();
    expect(body.querySelector("span")?.textContent).toBe("链接");
    expect(body.textContent).toContain("<img src=x onerror=alert(1)>");

    act(() => {
      snapshot.release();
      snapshot.release();
    });
    expect(snapshot_section()).toBeNull();
    expect(document.body).not.toHaveClass("result-print-active");
  });

  it("allows one snapshot at a time and none of a blank text", async () => {
    const first = await snapshot_of("甲", "正文");
    expect(() => create_print_snapshot("乙", "正文")).toThrow("另一份成果正在打印，请完成或取消后重试。");
    act(() => first.release());
    expect(() => create_print_snapshot("乙", " \n ")).toThrow("这份成果的正文暂时无法读取，请重新打开成果后重试。");
    expect(snapshot_section()).toBeNull();
    const second = await snapshot_of("乙", "正文");
    act(() => second.release());
  });

  it.each([
    "session-expired",
    "selvane-native-session-cleared",
    "selvane-native-session-unverified",
    "selvane-native-account-cleared",
  ])("is invalidated and removed by %s", async (event) => {
    const snapshot = await snapshot_of("甲", "正文");
    act(() => window.dispatchEvent(new Event(event)));
    await snapshot.invalidated;
    expect(snapshot.isInvalidated()).toBe(true);
    expect(snapshot_section()).toBeNull();
  });

  it("is dropped by another account or none, and kept for the same account", async () => {
    track_print_account("account-1");
    const snapshot = await snapshot_of("甲", "正文");
    track_print_account("account-1");
    expect(snapshot.isInvalidated()).toBe(false);
    act(() => track_print_account("account-2"));
    expect(snapshot.isInvalidated()).toBe(true);

    const next = await snapshot_of("甲", "正文");
    act(() => track_print_account(null));
    expect(next.isInvalidated()).toBe(true);
  });

  it("is dropped by invalidate_print_job", async () => {
    const snapshot = await snapshot_of("甲", "正文");
    act(() => invalidate_print_job());
    expect(snapshot.isInvalidated()).toBe(true);
    expect(snapshot_section()).toBeNull();
  });
});

describe("wait_for_after_print", () => {
  it("keeps an afterprint that came before the wait", async () => {
    const waiter = wait_for_after_print();
    window.dispatchEvent(new Event("afterprint"));
    await expect(waiter.wait()).resolves.toBeUndefined();
    waiter.close();
  });
});
