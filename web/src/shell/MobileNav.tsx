import type { ComponentType } from "react";
import type { IconProps } from "../ui/icons";

export interface NavigationItem {
  id: string;
  label: string;
  Icon: ComponentType<IconProps>;
}

const SHORT_LABELS: Record<string, string> = {
  home: "首页",
  tools: "工具",
  history: "成果",
  wallet: "积分",
  account: "我的",
  manage: "管理",
  learn: "学习",
  teaching: "带教",
};

interface Props {
  view: string;
  go: (view: string) => void;
  items: NavigationItem[];
  walletLabel?: string;
}

function is_current(item: string, view: string): boolean {
  return view === item || (item === "tools" && (view === "tool" || view === "r1"));
}

/** The bottom bar of narrow windows; the stylesheet shows it at 760 px and below. */
export function MobileNav({ view, go, items, walletLabel }: Props) {
  return (
    <nav
      className="cv-mobile-nav"
      aria-label="常用导航"
      style={{ gridTemplateColumns: `repeat(${items.length}, minmax(0, 1fr))` }}
    >
      {items.map(({ id, label, Icon }) => (
        <button key={id} type="button" aria-current={is_current(id, view) ? "page" : undefined} onClick={() => go(id)}>
          <Icon width={22} />
          <span>{id === "wallet" && walletLabel ? walletLabel : (SHORT_LABELS[id] ?? label)}</span>
        </button>
      ))}
    </nav>
  );
}
