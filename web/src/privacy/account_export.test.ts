// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { check_export_page, EXPORT_SECTIONS, export_page_path, read_account_export } from "./account_export";

const page = (section: string, nextCursor: string | null = null, records: unknown[] = [], extra = {}) => ({
  format: "selvane-account-export-v1",
  section,
  records,
  nextCursor,
  ...extra,
});
const index = (sections: string[] = EXPORT_SECTIONS, nextCursor: string | null = null) =>
  page("index", nextCursor, [], { sections });

// A service of one page per section, except "tasks", which has two.
function service(pages: Record<string, unknown> = {}) {
  return vi.fn(async (section: string | null, cursor: string | null) => {
    const key = `${section ?? "index"}:${cursor ?? ""}`;
    if (key in pages) return pages[key];
    if (section === null) return index();
    if (section === "tasks" && cursor === null) return page("tasks", "c2");
    return page(section);
  });
}

describe("export_page_path", () => {
  it.each([
    [null, null, "/account/export"],
    ["tasks", null, "/account/export?section=tasks"],
    ["tasks", "a b&c", "/account/export?section=tasks&cursor=a+b%26c"],
  ])("section %j and cursor %j give %s", (section, cursor, path) => {
    expect(export_page_path(section, cursor)).toBe(path);
  });
});

describe("check_export_page", () => {
  it.each([
    ["another format", { ...page("tasks"), format: "v2" }],
    ["another section", page("notes")],
    ["51 records", page("tasks", null, new Array(51).fill({}))],
    ["an empty cursor", page("tasks", "")],
    ["a numeric cursor", page("tasks", 3 as never)],
    ["no page", null],
  ])("refuses %s", (_case, reply) => {
    expect(() => check_export_page(reply, "tasks")).toThrow("导出数据格式无效，未保存这一分卷。");
  });

  it("answers the page as a JSON volume and refuses one over 65,536 bytes", async () => {
    const volume = check_export_page(page("tasks", null, [{ a: 1 }]), "tasks");
    expect(volume.type).toBe("application/json");
    expect(JSON.parse(await volume.text())).toEqual(page("tasks", null, [{ a: 1 }]));
    const padding = (size: number) => page("tasks", null, [{ data: "x".repeat(size) }]);
    const exact = 65_536 - JSON.stringify(padding(0)).length;
    expect(check_export_page(padding(exact), "tasks").size).toBe(65_536);
    expect(() => check_export_page(padding(exact + 1), "tasks")).toThrow("本次导出分卷超过大小限制，已停止后续读取。");
  });
});

describe("read_account_export", () => {
  it("saves the index and every page as numbered volumes in the index's order", async () => {
    const reversed = [...EXPORT_SECTIONS].reverse();
    const read = service({ "index:": index(reversed) });
    const save = vi.fn(async (_volume: Blob, _part: number) => true);
    const progress = vi.fn();
    await expect(read_account_export(read, save, progress)).resolves.toEqual({ savedParts: 10, complete: true });
    expect(save.mock.calls.map((call) => call[1])).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(read.mock.calls.map(([section, cursor]) => `${section}:${cursor}`)).toEqual([
      "null:null",
      ...reversed.flatMap((section) => (section === "tasks" ? ["tasks:null", "tasks:c2"] : [`${section}:null`])),
    ]);
    expect(progress).toHaveBeenLastCalledWith(10);
  });

  it.each([
    ["seven sections", index(EXPORT_SECTIONS.slice(1))],
    ["a section twice", index([...EXPORT_SECTIONS.slice(1), "tasks"])],
    ["a cursor on the index", index(EXPORT_SECTIONS, "more")],
  ])("stops before saving anything for an index with %s", async (_case, reply) => {
    const save = vi.fn(async () => true);
    await expect(read_account_export(service({ "index:": reply }), save, vi.fn())).rejects.toThrow(
      "账号导出目录不完整，已停止读取。",
    );
    expect(save).not.toHaveBeenCalled();
  });

  it("stops on a repeated cursor and keeps the volumes saved before", async () => {
    const read = service({ "tasks:c2": page("tasks", "c2") });
    const save = vi.fn(async () => true);
    await expect(read_account_export(read, save, vi.fn())).rejects.toThrow("导出进度没有前进，已停止后续读取。");
    expect(save).toHaveBeenCalledTimes(4);
  });

  it("fails on an oversized page instead of reporting an incomplete result", async () => {
    const read = service({ "notes:": page("notes", null, new Array(51).fill({})) });
    const save = vi.fn(async () => true);
    await expect(read_account_export(read, save, vi.fn())).rejects.toThrow("导出数据格式无效，未保存这一分卷。");
    expect(save).toHaveBeenCalledTimes(5);
  });

  it("returns the count so far when the save of volume 3 is cancelled", async () => {
    const save = vi.fn(async (_volume: Blob, part: number) => part !== 3);
    await expect(read_account_export(service(), save, vi.fn())).resolves.toEqual({ savedParts: 2, complete: false });
  });
});
