import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { navigate } from "../shell/testing";
import { expect_printed_error } from "../ui/testing/printed";
import { module_loader } from "./module_loader";
import { signed_in_service } from "./testing/signed_in_service";
import { AppRoot } from ".";

// The areas' views as a module whose every load the test settles by hand.
const loads = vi.hoisted(() => {
  const pending: Array<{ resolve: (module: unknown) => void; reject: (failure: Error) => void }> = [];
  const importer = () => new Promise<unknown>((resolve, reject) => pending.push({ resolve, reject }));
  return { pending, importer };
});

const VIEWS = { place_views: { "staff-home": () => <p>员工首页</p> } };

vi.mock("./area_view", async (original) => {
  const actual = await original<typeof import("./area_view")>();
  const { module_loader: make_loader } = await import("./module_loader");
  const AREA_VIEWS = make_loader(loads.importer) as typeof actual.AREA_VIEWS;
  return {
    ...actual,
    AREA_VIEWS,
    area_view: ((pick, Loading) => actual.loaded_view(AREA_VIEWS, pick, Loading)) as typeof actual.area_view,
  };
});

const technical = { account: { id: "x1", username: "u", name: "韩工", role: "technical" }, modules: [] };

const home_frame = () => document.querySelector<HTMLElement>('[data-view="staff-home"]');

describe("area views loaded behind the first screen", () => {
  beforeEach(() => {
    window.history.replaceState({}, "", "/login");
    navigate("/home", true);
  });

  // One test file, one loader: the tests run in order, each taking the loader where the last left it.
  it("a view shows a loading state in its place while its code loads, then mounts", async () => {
    render(<AppRoot requests={signed_in_service(technical)} />);
    await screen.findByRole("navigation", { name: "工作台导航" });
    const frame = home_frame()!;
    expect(within(frame).getByRole("status")).toHaveTextContent("正在读取，请稍候…");
    expect(loads.pending).toHaveLength(1);

    // React reports the failure its boundary catches.
    expect_printed_error(/the script could not be read/);
    await act(async () => loads.pending[0].reject(new Error("the script could not be read")));
    const strip = await within(frame).findByRole("alert");
    expect(strip).toHaveTextContent("此页面暂时无法显示，请重新加载。");
    expect(screen.getByRole("navigation", { name: "工作台导航" })).toBeInTheDocument();
    // The failure is shown, not loaded again and again behind the member's back.
    expect(loads.pending).toHaveLength(1);

    fireEvent.click(within(strip).getByRole("button", { name: "重新加载" }));
    expect(loads.pending).toHaveLength(2);
    expect(await within(frame).findByRole("status")).toHaveTextContent("正在读取，请稍候…");
    await act(async () => loads.pending[1].resolve(VIEWS));
    expect(await within(frame).findByText("员工首页")).toBeInTheDocument();
    expect(within(frame).queryByRole("status")).toBeNull();
    expect(within(frame).queryByRole("alert")).toBeNull();
  });

  it("once loaded, a view mounts on its first render, with no loading state", async () => {
    render(<AppRoot requests={signed_in_service(technical)} />);
    await screen.findByRole("navigation", { name: "工作台导航" });
    expect(within(home_frame()!).getByText("员工首页")).toBeInTheDocument();
    expect(within(home_frame()!).queryByRole("status")).toBeNull();
    expect(loads.pending).toHaveLength(2);
  });
});

describe("module loader", () => {
  function deferred_importer() {
    const settle: Array<{ resolve: (value: string) => void; reject: (failure: Error) => void }> = [];
    const importer = vi.fn(() => new Promise<string>((resolve, reject) => settle.push({ resolve, reject })));
    return { settle, importer };
  }

  it("shares a load under way, loads again after a failure, and keeps what came", async () => {
    const { settle, importer } = deferred_importer();
    const loader = module_loader(importer);
    const first = loader.load();
    expect(loader.load()).toBe(first);
    settle[0].reject(new Error("offline"));
    await expect(first).rejects.toThrow("offline");
    expect(loader.loaded()).toBeUndefined();

    const second = loader.load();
    expect(importer).toHaveBeenCalledTimes(2);
    settle[1].resolve("views");
    await expect(second).resolves.toBe("views");
    expect(loader.loaded()).toBe("views");
    await expect(loader.load()).resolves.toBe("views");
    expect(importer).toHaveBeenCalledTimes(2);
  });
});
