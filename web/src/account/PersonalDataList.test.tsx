import { act, fireEvent, render, screen } from "@testing-library/react";
import type { RequestFunction } from "../native/request_client";
import { RequestError } from "../native/request_error";
import { PersonalDataList } from "./PersonalDataList";

const page = (records: unknown[], nextCursor: string | null) => ({
  format: "selvane-account-export-v1",
  section: "notes",
  records,
  nextCursor,
});
const fragment = (id: string, part: number, parts: number, data: string) => ({
  id,
  encoding: "utf8-json",
  part,
  parts,
  data,
});
const note = JSON.stringify({ id: "n1", content: "开场要讲优惠", created: 1 });

function show(handler: (path: string, body?: unknown) => unknown) {
  const calls: Array<[string, unknown]> = [];
  const request = (async (path: string, body?: unknown) => {
    calls.push([path, body]);
    return handler(path, body);
  }) as unknown as RequestFunction;
  render(<PersonalDataList kind="note" request={request} moduleName={() => "工具任务"} disabled={false} />);
  return calls;
}

const settle = () => act(async () => {});

describe("personal data list", () => {
  it("offers a note split over two pages only once its last fragment is read", async () => {
    show((path) =>
      path.includes("cursor=p2")
        ? page([fragment("note:n1", 3, 3, note.slice(20))], null)
        : page([fragment("note:n1", 1, 3, note.slice(0, 10)), fragment("note:n1", 2, 3, note.slice(10, 20))], "p2"),
    );
    await settle();
    expect(screen.getByText("部分较长内容仍在分卷读取，继续读取后才会出现在可选列表中。")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "核对并删除" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "读取下一组个人资料" }));
    await settle();
    expect(screen.getByText("开场要讲优惠")).toBeInTheDocument();
    expect(screen.queryByText(/部分较长内容/)).toBeNull();
  });

  it("keeps an unknown deletion marked and never sends it again", async () => {
    const calls = show((path) => {
      if (path === "/account/data/delete")
        throw new RequestError("暂未收到提交结果", { retryable: false, outcomeUnknown: true });
      return page([fragment("note:n1", 1, 1, note)], null);
    });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "核对并删除" }));
    fireEvent.click(screen.getByLabelText("我已核对所选内容和关联删除范围"));
    fireEvent.click(screen.getByRole("button", { name: "确认删除所选内容" }));
    await settle();
    expect(screen.getByText("本次删除结果待确认，请重新读取个人资料核对，暂不重复提交。")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "确认删除所选内容" })).toBeDisabled();
    // Choosing the same item again does not lift the mark.
    fireEvent.click(screen.getByRole("button", { name: "核对并删除" }));
    expect(screen.getByLabelText("我已核对所选内容和关联删除范围")).toBeDisabled();
    expect(calls.filter(([path]) => path === "/account/data/delete")).toHaveLength(1);
  });

  it("treats a receipt for another request as an unknown outcome, and resends a refused one unchanged", async () => {
    let attempt = 0;
    const calls = show((path, body) => {
      if (path !== "/account/data/delete") return page([fragment("note:n1", 1, 1, note)], null);
      attempt += 1;
      if (attempt === 1)
        throw new RequestError("任务尚未完成结算，暂不能删除。", { retryable: false, outcomeUnknown: false });
      return { deleted: true, requestId: "someone-else", id: "n1", kind: "note", sent: body };
    });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "核对并删除" }));
    fireEvent.click(screen.getByLabelText("我已核对所选内容和关联删除范围"));
    fireEvent.click(screen.getByRole("button", { name: "确认删除所选内容" }));
    await settle();
    expect(screen.getByRole("alert")).toHaveTextContent("任务尚未完成结算，暂不能删除。");
    fireEvent.click(screen.getByRole("button", { name: "确认删除所选内容" }));
    await settle();
    expect(screen.getByRole("alert")).toHaveTextContent("未收到匹配的删除回执，请先核对记录。");
    const sent = calls.filter(([path]) => path === "/account/data/delete").map(([, body]) => body);
    expect(sent[1]).toEqual(sent[0]);
    expect(sent[0]).toMatchObject({ kind: "note", id: "n1", confirmed: true });
  });
});
