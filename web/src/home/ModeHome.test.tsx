import { render } from "@testing-library/react";
import { renderToStaticMarkup } from "react-dom/server";
import type { ComponentType } from "react";
import { SearchIcon, ShieldCheckIcon, VideoIcon, type IconProps } from "../ui/icons";
import { ModeHome } from "./ModeHome";

const drawing_of = (Icon: ComponentType<IconProps>) => {
  const holder = document.createElement("div");
  holder.innerHTML = renderToStaticMarkup(<Icon />);
  return holder.querySelector("svg")!.innerHTML;
};

function render_home() {
  render(
    <ModeHome
      name="林"
      accountLabel="会员"
      profiles={[]}
      balance={undefined}
      recent={[]}
      missing={[]}
      onNavigate={() => {}}
      onOpenResult={() => {}}
    />,
  );
}

const start_card_icon = (label: string) =>
  [...document.querySelectorAll(".cv-tool-link")]
    .find((link) => link.textContent?.includes(label))!
    .querySelector(".cv-tool-icon svg")!.innerHTML;

describe("guided-mode home icons", () => {
  it.each<[string, () => string, ComponentType<IconProps>]>([
    ["the start card 了解账号现状", () => start_card_icon("了解账号现状"), SearchIcon],
    ["the start card 准备短视频内容", () => start_card_icon("准备短视频内容"), VideoIcon],
    ["the note on saved work", () => document.querySelector(".cv-start-note svg")!.innerHTML, ShieldCheckIcon],
  ])("%s shows its own icon", (_case, shown, Icon) => {
    render_home();
    expect(shown()).toBe(drawing_of(Icon));
  });
});
