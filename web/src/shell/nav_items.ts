import type { ComponentType } from "react";
import {
  BookIcon,
  ClockIcon,
  GearIcon,
  HomeIcon,
  SendIcon,
  ShieldCheckIcon,
  UsersIcon,
  WalletIcon,
  type IconProps,
} from "../ui/icons";
import { role_label, TierLabels, type AccountSnapshot, type SnapshotAccount } from "./account_records";
import type { ViewKey } from "./view_paths";

export interface NavItem {
  id: ViewKey;
  label: string;
  Icon: ComponentType<IconProps>;
}

const COST_BASED_BILLING = "actual-model-cost-v1";
const CONTENT_MODE_ROUTE = "prompt-r1";

export function is_cost_based(snapshot: AccountSnapshot): boolean {
  return snapshot.billingBasis === COST_BASED_BILLING;
}

export function is_content_mode(snapshot: AccountSnapshot): boolean {
  return snapshot.newTaskRoute === CONTENT_MODE_ROUTE;
}

const STAFF_MANAGERS = new Set(["technical", "operations", "agent"]);
const LEARNERS = new Set(["member", "teacher", "assistant"]);

function learn_label(role: string): string {
  if (role === "teacher") return "课程发布";
  if (role === "assistant") return "助教跟进";
  return "我的学习";
}

/** The side menu's entries for a role, billing model and task mode, in menu order. Conversations
 *  have an entry of their own for members in the content mode only. */
export function nav_items(role: string, costBased: boolean, contentMode = false): NavItem[] {
  const member = role === "member";
  const technical = role === "technical";
  const items: Array<NavItem | false> = [
    { id: "home", label: "工作台", Icon: HomeIcon },
    member && contentMode && { id: "conversation", label: "对话", Icon: SendIcon },
    member && { id: "tools", label: "全部能力", Icon: BookIcon },
    member && { id: "history", label: "我的成果", Icon: ClockIcon },
    member && { id: "wallet", label: costBased ? "会员与额度" : "会员与积分", Icon: WalletIcon },
    member && { id: "profile", label: costBased ? "经营资料" : "门店与账号", Icon: GearIcon },
    LEARNERS.has(role) && { id: "learn", label: learn_label(role), Icon: BookIcon },
    STAFF_MANAGERS.has(role) && { id: "manage", label: role === "agent" ? "我的客户" : "业务管理", Icon: UsersIcon },
    (technical || role === "operations") && { id: "teaching", label: "班级与带教", Icon: BookIcon },
    technical && { id: "staff", label: "工作人员", Icon: UsersIcon },
    technical && { id: "settings", label: "工具设置", Icon: ShieldCheckIcon },
    { id: "account", label: "我的 / 关于", Icon: GearIcon },
  ];
  return items.filter((item): item is NavItem => item !== false);
}

/** The entries the bottom navigation offers, per role; an entry shows only when the menu has it. */
export function bottom_nav_keys(role: string): readonly ViewKey[] {
  if (role === "member") return ["home", "conversation", "tools", "history", "account"];
  if (role === "teacher" || role === "assistant") return ["home", "learn", "account"];
  if (role === "agent") return ["home", "manage", "account"];
  return ["home", "manage", "teaching", "account"];
}

export function bottom_nav_items(items: NavItem[], role: string): NavItem[] {
  const keys = bottom_nav_keys(role);
  return items.filter((item) => keys.includes(item.id));
}

/** A menu entry is current on its own view; the tools entry also on a tool form and the guided workflow. */
export function is_nav_current(item: ViewKey, view: ViewKey): boolean {
  return view === item || (item === "tools" && (view === "tool" || view === "r1"));
}

/** The line under the user's name in the menu. */
export function account_label(account: SnapshotAccount, costBased: boolean, now: number): string {
  if (account.role !== "member") return role_label(account.role);
  if (costBased) return "会员";
  if (typeof account.expires !== "number") return "尚未开通";
  if (account.expires <= now) return "会员已到期";
  const tier = account.tier ?? "";
  return Object.hasOwn(TierLabels, tier) ? TierLabels[tier] : tier;
}
