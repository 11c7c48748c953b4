import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { ErrorBoundary, PanelBoundary } from "./ErrorBoundary";
import { useRunOperation } from "./store";
import { ShellTestProvider } from "./testing";
import { expect_printed_error } from "../ui/testing/printed";

const failing = { now: false };

function Counter() {
  const [count, setCount] = useState(0);
  if (failing.now) throw new Error("malformed field");
  return (
    <button type="button" onClick={() => setCount(count + 1)}>
      {"按了 " + count + " 次"}
    </button>
  );
}

function Bounded({ address }: { address: string }) {
  return (
    <ErrorBoundary resetKey={address} fallback={() => <p role="alert">失败了</p>}>
      <Counter />
    </ErrorBoundary>
  );
}

describe("error boundaries", () => {
  beforeEach(() => {
    failing.now = false;
  });
  afterEach(() => vi.restoreAllMocks());

  it("forget a failure when their reset key changes, and keep the children that did not fail", () => {
    const { rerender } = render(<Bounded address="/results/a" />);
    fireEvent.click(screen.getByRole("button", { name: "按了 0 次" }));
    rerender(<Bounded address="/results/b" />);
    expect(screen.getByRole("button", { name: "按了 1 次" })).toBeInTheDocument();

    failing.now = true;
    expect_printed_error(/malformed field/);
    fireEvent.click(screen.getByRole("button"));
    expect(screen.getByRole("alert")).toHaveTextContent("失败了");
    failing.now = false;
    rerender(<Bounded address="/results/b" />);
    expect(screen.getByRole("alert")).toBeInTheDocument();
    rerender(<Bounded address="/results/c" />);
    expect(screen.getByRole("button", { name: "按了 0 次" })).toBeInTheDocument();
  });

  it("a failed panel keeps its heading, and comes back by itself once what it reads changes", () => {
    // The panel reads its field itself, inside its boundary.
    function DevicePanel({ devices }: { devices: unknown }) {
      return (
        <section className="panel">
          <h2>设备绑定</h2>
          {(devices as string[]).map((device) => (
            <span key={device}>{device + " 已绑定"}</span>
          ))}
        </section>
      );
    }
    function Devices({ devices }: { devices: unknown }) {
      return (
        <PanelBoundary heading="设备绑定" reads={[devices]}>
          <DevicePanel devices={devices} />
        </PanelBoundary>
      );
    }
    const malformed = {};
    // React reports the failure the boundary catches.
    expect_printed_error(/devices\.map is not a function/);
    const { rerender } = render(<Devices devices={malformed} />);
    expect(screen.getByRole("heading", { name: "设备绑定" })).toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent("这部分内容暂时无法显示，页面其他部分仍可使用。");
    // The same value again (a poll that brought nothing new) leaves the failure as it is.
    rerender(<Devices devices={malformed} />);
    expect(screen.getByRole("alert")).toBeInTheDocument();

    rerender(<Devices devices={["Windows"]} />);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("Windows 已绑定")).toBeInTheDocument();
    expect(screen.getAllByRole("heading", { name: "设备绑定" })).toHaveLength(1);
  });

  it("a failed panel is not where a later operation scrolls to", async () => {
    const scrolled = vi.spyOn(Element.prototype, "scrollIntoView");
    function Page() {
      const run = useRunOperation();
      return (
        <>
          <PanelBoundary>
            <Counter />
          </PanelBoundary>
          <button type="button" onClick={() => void run(async () => undefined, "已保存", false)}>
            保存
          </button>
        </>
      );
    }
    failing.now = true;
    expect_printed_error(/malformed field/);
    render(
      <ShellTestProvider>
        <Page />
      </ShellTestProvider>,
    );
    expect(screen.getByRole("alert")).toHaveTextContent("这部分内容暂时无法显示，页面其他部分仍可使用。");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "保存" })));
    // The operation scrolls on the next frame; one frame later it has.
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    expect(scrolled).not.toHaveBeenCalled();
  });
});
