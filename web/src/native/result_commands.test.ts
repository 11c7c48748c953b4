import { afterEach, describe, expect, it, vi } from "vitest";
import {
  check_printable,
  print_result,
  PRINTABLE_TEXT_BYTES,
  save_export_volume,
  save_result_file,
  share_result,
} from "./result_commands";
import { install_fake_native_host } from "./testing/fake_native_host";

let host: ReturnType<typeof install_fake_native_host>;
afterEach(() => {
  host.remove();
  vi.restoreAllMocks();
});

const bytes_of = (base64: string) => Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));

function answering(command: string, answer: () => unknown) {
  host = install_fake_native_host({ [command]: answer });
}
const refuse = (text: unknown) => () => {
  throw text;
};

describe("result wrappers", () => {
  it.each([
    ["printer", { taskId: "t1", systemDialog: true }],
    ["pdf", { taskId: "t1" }],
  ] as const)("print_result in the mode %s sends %j", async (mode, args) => {
    answering("native_print_result", () => "opened");
    await expect(print_result("t1", mode)).resolves.toBe("opened");
    expect(host.calls[0].args).toEqual(args);
  });

  it.each([["printed"], [true], [refuse("打印失败")]])(
    "print_result maps the answer %j to its own text",
    async (answer) => {
      answering("native_print_result", typeof answer === "function" ? answer : () => answer);
      await expect(print_result("t1")).rejects.toThrow("打印窗口未能打开，请检查网络或先导出Word。");
    },
  );

  // Counted as the core counts the export: its UTF-8 bytes, the limit itself included.
  it.each([
    ["one-byte characters", "a", 1],
    ["two-byte characters", "é", 2],
    ["three-byte characters", "中", 3],
    ["surrogate pairs", "😀", 4],
    ["lone surrogates, sent as U+FFFD", "\ud800", 3],
  ])("check_printable takes text of %s up to the limit and refuses one byte more", (_, unit, bytes) => {
    const whole = Math.floor(PRINTABLE_TEXT_BYTES / bytes);
    const at_limit = unit.repeat(whole) + "a".repeat(PRINTABLE_TEXT_BYTES - whole * bytes);
    expect(new TextEncoder().encode(at_limit).length).toBe(PRINTABLE_TEXT_BYTES);
    expect(() => check_printable(at_limit)).not.toThrow();
    expect(() => check_printable(at_limit + "a")).toThrow("打印窗口未能打开，请检查网络或先导出Word。");
    expect(() => check_printable(unit + at_limit)).toThrow("打印窗口未能打开，请检查网络或先导出Word。");
  });

  it.each([[false], ["true"], [refuse("当前平台请使用复制或导出")]])("share_result refuses %j", async (answer) => {
    answering("native_share_result", typeof answer === "function" ? answer : () => answer);
    await expect(share_result("t1")).rejects.toThrow("系统分享未能打开，请检查网络后重试；较长内容可先导出Word。");
  });

  it("save_result_file sends the bytes as base64 text and answers the command's boolean", async () => {
    answering("native_save_file", () => false);
    await expect(save_result_file(new Blob([new Uint8Array([0, 255, 7, 251, 255])]), "docx")).resolves.toBe(false);
    expect(host.calls[0].args).toEqual({ format: "docx", bytes: "AP8H+/8=" });
  });

  // Every byte value, and each length's padding.
  it.each([0, 1, 2, 3, 256, 4_099])("save_result_file hands over all %i bytes in order", async (size) => {
    answering("native_save_file", () => true);
    const bytes = Uint8Array.from({ length: size }, (_, index) => (index * 7) % 256);
    await save_result_file(new Blob([bytes], { type: "application/msword" }), "docx");
    const sent = host.calls[0].args.bytes;
    expect(typeof sent).toBe("string");
    expect(bytes_of(sent as string)).toEqual(bytes);
  });

  it("save_result_file fails with its own text when the file cannot be read", async () => {
    answering("native_save_file", () => true);
    const unreadable = new Blob(["x"]);
    vi.spyOn(FileReader.prototype, "readAsDataURL").mockImplementationOnce(function (this: FileReader) {
      this.dispatchEvent(new ProgressEvent("error"));
    });
    await expect(save_result_file(unreadable, "txt")).rejects.toThrow("文件未能保存，请重试。");
    expect(host.calls).toEqual([]);
  });

  it.each([
    [() => "saved", "未收到明确的保存结果，请在文件管理中检查。"],
    [refuse("当前保存位置不可用"), "当前保存位置不可用"],
    [() => Promise.reject(undefined), "文件未能保存，请重试。"],
    [refuse(new Error("当前保存位置不可用")), "当前保存位置不可用"],
  ])("save_result_file maps a failure", async (answer, text) => {
    answering("native_save_file", answer);
    await expect(save_result_file(new Blob(["x"]), "txt")).rejects.toThrow(text);
  });

  it.each([
    [0, 10],
    [1_000_001, 10],
    [1.5, 10],
    [1, 0],
    [1, 65_537],
  ])("save_export_volume refuses part %i of %i bytes without calling the native core", async (part, size) => {
    answering("native_save_file", () => true);
    await expect(save_export_volume(new Blob([new Uint8Array(size)]), part)).rejects.toThrow(
      "账号导出分卷无效或过大。",
    );
    expect(host.calls).toEqual([]);
  });

  it("save_export_volume sends the largest part and volume", async () => {
    answering("native_save_file", () => true);
    await expect(save_export_volume(new Blob([new Uint8Array(65_536)]), 1_000_000)).resolves.toBe(true);
    expect(host.calls[0].args).toMatchObject({ format: "json", part: 1_000_000 });
    expect(bytes_of(host.calls[0].args.bytes as string)).toEqual(new Uint8Array(65_536));
  });

  it.each([[() => 1], [refuse("导出文件无效")]])(
    "save_export_volume gives its own text for a failure",
    async (answer) => {
      answering("native_save_file", answer);
      await expect(save_export_volume(new Blob(["{}"]), 2)).rejects.toThrow(
        "账号导出分卷未能确认保存，请检查文件管理后重试。",
      );
    },
  );
});
