import { useContext, useEffect } from "react";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { HomeIcon } from "../ui/icons";
import { collect_leave_messages, BEFORE_LEAVE_EVENT } from "./leave_confirmation";
import { LeaveConfirmDialog } from "./LeaveConfirmDialog";
import { MobileNav } from "./MobileNav";
import { PageSections } from "../ui/PageSections";
import { Reader, ReaderChaptersSink } from "../ui/Reader";
import { drawn_entries, lay_out_lists, scroll_list } from "../ui/testing/list_layout";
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
function ChapteredBody({
  labels,
  go_to = () => undefined,
}: {
  labels: readonly string[];
  go_to?: (index: number, smooth: boolean) => void;
}) {
  const publish = useContext(ReaderChaptersSink);
  useEffect(() => publish({ labels, go_to }), [publish, labels, go_to]);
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

  describe("with a long chapter list", () => {
    const CHAPTERS = 11_039;
    // Two columns of rows 42 px high, 4 px apart: a pitch of 46 px; the list shows 300 px.
    beforeEach(() => {
      lay_out_lists(".cv-contents nav", 300, 42);
      const style = document.createElement("style");
      style.textContent = ".cv-contents nav { display: grid; grid-template-columns: 1fr 1fr; row-gap: 4px; }";
      document.head.append(style);
    });
    afterEach(() => {
      vi.restoreAllMocks();
      document.head.querySelector("style")?.remove();
    });

    it("draws only the chapter buttons near the list's view, and the last one once scrolled to", () => {
      const headings = Array.from({ length: CHAPTERS }, (_, index) => `第${index + 1}节`);
      const go_to = vi.fn();
      render(
        <Reader>
          <ChapteredBody labels={headings} go_to={go_to} />
        </Reader>,
      );
      const list = document.querySelector("details.cv-contents") as HTMLDetailsElement;
      const nav = list.querySelector("nav") as HTMLElement;
      expect(drawn_entries(nav)).toEqual([]);
      act(() => {
        list.open = true;
        fireEvent(list, new Event("toggle"));
      });
      const at_top = drawn_entries(nav);
      expect(at_top[0]).toBe(0);
      expect(at_top.length).toBeLessThanOrEqual(40);

      scroll_list(nav, Math.ceil(CHAPTERS / 2) * 46 - 300);
      const at_end = drawn_entries(nav);
      expect(at_end.at(-1)).toBe(CHAPTERS - 1);
      expect(at_end.length).toBeLessThanOrEqual(40);
      // Whole rows: the first drawn button starts a row of two.
      expect(at_end[0] % 2).toBe(0);
      fireEvent.click(screen.getByRole("button", { name: `${CHAPTERS}第${CHAPTERS}节` }));
      expect(go_to).toHaveBeenCalledWith(CHAPTERS - 1, expect.any(Boolean));
    });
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
