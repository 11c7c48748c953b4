import { BrandBlock } from "./BrandBlock";
import { ChevronDownIcon, LogOutIcon } from "../ui/icons";
import { is_nav_current, type NavItem } from "./nav_items";
import type { ViewKey } from "./view_paths";

interface Props {
  items: NavItem[];
  view: ViewKey;
  menuOpen: boolean;
  onToggleMenu: () => void;
  go: (key: ViewKey) => void;
  name: string;
  accountLabel: string;
  busy: boolean;
  signingOut: boolean;
  onSignOut: () => void;
}

/** The side menu: brand, menu toggle, the navigation, and the user with sign-out. */
export function SideMenu(props: Props) {
  const { items, view, menuOpen, name } = props;
  const toggleName = menuOpen ? "收起菜单" : "展开菜单";
  return (
    <aside>
      <BrandBlock />
      <button
        type="button"
        className="cv-menu-toggle"
        aria-label={toggleName}
        title={toggleName}
        aria-expanded={menuOpen}
        aria-controls="cv-full-nav"
        onClick={props.onToggleMenu}
      >
        <ChevronDownIcon width={17} />
        <span>{menuOpen ? "收起菜单" : "菜单"}</span>
      </button>
      <nav id="cv-full-nav" aria-label="工作台导航">
        {items.map(({ id, label, Icon }) => {
          const active = is_nav_current(id, view);
          return (
            <button
              key={id}
              type="button"
              aria-label={label}
              title={label}
              className={active ? "active" : undefined}
              aria-current={active ? "page" : undefined}
              onClick={() => props.go(id)}
            >
              <Icon width={20} />
              <span>{label}</span>
            </button>
          );
        })}
      </nav>
      <div className="sidebar-bottom">
        <div className="user">
          <span className="avatar">{name.slice(0, 1)}</span>
          <div>
            <strong>{name}</strong>
            <small>{props.accountLabel}</small>
          </div>
        </div>
        <button type="button" className="quiet" disabled={props.busy || props.signingOut} onClick={props.onSignOut}>
          <LogOutIcon width={17} />
          {props.signingOut ? "正在处理退出…" : "退出登录"}
        </button>
      </div>
    </aside>
  );
}
