import { render, screen } from "@testing-library/react";
import { Suspense } from "react";
import { area_view, load_area_views } from "./area_view";

vi.mock("./area_views", () => ({ ShownView: () => <p>视图内容</p> }));

type Fake = { ShownView: () => React.JSX.Element };
const pick_shown = (views: unknown) => (views as Fake).ShownView;

function show(View: ReturnType<typeof area_view>) {
  render(
    <Suspense fallback={<p role="status">正在读取，请稍候…</p>}>
      <View />
    </Suspense>,
  );
}

describe("area views", () => {
  it("shows a view on its first render once the views' module has been loaded", async () => {
    await load_area_views();
    show(area_view(pick_shown));
    expect(screen.getByText("视图内容")).toBeInTheDocument();
    expect(screen.queryByRole("status")).toBeNull();
  });
});
