import { useContext, useEffect } from "react";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { HomeIcon } from "../ui/icons";
import { collect_leave_messages, BEFORE_LEAVE_EVENT } from "./leave_confirmation";
import { LeaveConfirmDialog } from "./LeaveConfirmDialog";
import { MobileNav } from "./MobileNav";
import { PageSections } from "../ui/PageSections";
import { Reader, ReaderChaptersSink } from "../ui/Reader";
import { is_wide_field } from "./wide_field";

describe("bottom bar", () => {
  it.each(["tools", "tool", "r1"])("marks tools current on %s", (view) => {
    render(
      <MobileNav
        view={view}
        go={vi.fn()}
        walletLabel="会员"
        items={[
          { id: "tools", label: "全部能力", Icon: HomeIcon },
          { id: "wallet", label: "会员与积分", Icon: HomeIcon },
          { id: "other", label: "其他", Icon: HomeIcon },
        ]}
      />,
    );
    expect(screen.getByRole("navigation", { name: "常用导航" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "工具" })).toHaveAttribute("aria-current", "page");
    expect(screen.getByRole("button", { name: "会员" })).not.toHaveAttribute("aria-current");
    expect(screen.getByRole("button", { name: "其他" })).toBeInTheDocument();
  });
});

describe("leave confirmation", () => {
  it("collects distinct messages in first-seen order", () => {
    const add = (event: Event) => (event as CustomEvent<string[]>).detail.push("草稿未保存", "草稿未保存");
    const addOther = (event: Event) => (event as CustomEvent<string[]>).detail.push("对话未发送");
    window.addEventListener(BEFORE_LEAVE_EVENT, add);
    window.addEventListener(BEFORE_LEAVE_EVENT, addOther);
    expect(collect_leave_messages()).toEqual(["草稿未保存", "对话未发送"]);
    window.removeEventListener(BEFORE_LEAVE_EVENT, add);
    window.removeEventListener(BEFORE_LEAVE_EVENT, addOther);
    expect(collect_leave_messages()).toEqual([]);
  });

  it("a back event closes the dialog with stay and reaches no other handler", () => {
    const resolve = vi.fn();
    const other = vi.fn();
    window.addEventListener("selvane-back", other);
    render(<LeaveConfirmDialog messages={["首页或历史会话中有尚未发送的文字。"]} resolve={resolve} action="logout" />);
    expect(screen.getByRole("heading", { name: "还有未发送的对话" })).toBeInTheDocument();
    const back = new Event("selvane-back", { cancelable: true });
    window.dispatchEvent(back);
    expect(back.defaultPrevented).toBe(true);
    expect(resolve).toHaveBeenCalledWith(false);
    expect(other).not.toHaveBeenCalled();
    window.removeEventListener("selvane-back", other);
  });

  it("the second button leaves", () => {
    const resolve = vi.fn();
    render(<LeaveConfirmDialog messages={[]} resolve={resolve} />);
    fireEvent.click(screen.getByRole("button", { name: "放弃修改并返回首页", hidden: true }));
    expect(resolve).toHaveBeenCalledWith(true);
  });
});

describe("in-page index", () => {
  it("appears only from three visible panel headings and follows changes", async () => {
    render(
      <main className="workspace">
        <section className="panel">
          <h2>一</h2>
        </section>
        <section className="panel">
          <h2>二</h2>
        </section>
        <details className="panel">
          <h2>折叠</h2>
        </details>
        <div className="markdown panel">
          <h2>正文</h2>
        </div>
        <div id="later" />
        <PageSections />
      </main>,
    );
    expect(screen.queryByText(/本页内容/)).toBeNull();
    act(() => {
      const panel = document.createElement("section");
      panel.className = "panel";
      panel.innerHTML = "<h2>三</h2>";
      document.getElementById("later")!.append(panel);
    });
    await waitFor(() =>
      expect(document.querySelector(".cv-page-sections > summary")).toHaveTextContent("本页内容 3 项"),
    );
    expect(screen.getByRole("navigation", { name: "页内定位" })).toBeInTheDocument();
  });
});

// A body that gives the reader its chapters, as a result's body does.
function ChapteredBody({ labels }: { labels: readonly string[] }) {
  const publish = useContext(ReaderChaptersSink);
  useEffect(() => publish({ labels, go_to: () => undefined }), [publish, labels]);
  return null;
}

describe("reader", () => {
  it("numbers twelve chapters once the list is opened and shows none for one", async () => {
    const headings = Array.from({ length: 12 }, (_, index) => `第${index + 1}节`);
    const { rerender } = render(
      <Reader>
        <ChapteredBody labels={headings} />
      </Reader>,
    );
    expect(screen.getByText("章节导航 12 节")).toBeInTheDocument();
    fireEvent.click(screen.getByText("章节导航 12 节"));
    expect(await screen.findByText("01")).toBeInTheDocument();
    expect(screen.getByText("12")).toBeInTheDocument();
    rerender(
      <Reader>
        <ChapteredBody labels={["唯一"]} />
      </Reader>,
    );
    expect(screen.queryByText(/章节导航/)).toBeNull();
    expect(screen.getByText("已到正文末尾")).toBeInTheDocument();
  });

  it("makes the buttons of a long chapter list a run at a time once opened", async () => {
    const headings = Array.from({ length: 1_000 }, (_, index) => `第${index + 1}节`);
    render(
      <Reader>
        <ChapteredBody labels={headings} />
      </Reader>,
    );
    const list = document.querySelector("details.cv-contents") as HTMLDetailsElement;
    const buttons = () => list.querySelectorAll("nav button").length;
    expect(buttons()).toBe(0);
    act(() => {
      list.open = true;
      fireEvent(list, new Event("toggle"));
    });
    expect(buttons()).toBe(100);
    await waitFor(() => expect(buttons()).toBe(1_000));
    expect(screen.getByRole("button", { name: /^1000第1000节$/ })).toBeInTheDocument();
  });
});

describe("wide fields", () => {
  it.each([
    [{ type: "textarea" }, true],
    [{ type: "competitor-data" }, true],
    [{ type: "text", name: "accountLink" }, true],
    [{ type: "text", name: "title" }, false],
  ])("%j -> %s", (field, wide) => {
    expect(is_wide_field(field)).toBe(wide);
  });
});
