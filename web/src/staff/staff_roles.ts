// Who sees what at the business desk and on the staff home: the role groups, the billing model
// and the fixed texts that depend on them.

export type DeskBlock =
  | "password-recovery"
  | "membership-opening"
  | "membership-upgrade"
  | "codes-and-purchases"
  | "agent-stock"
  | "people"
  | "code-records";

export const COST_BASED_BILLING = "actual-model-cost-v1";

export function is_cost_based(billingBasis: unknown): boolean {
  return billingBasis === COST_BASED_BILLING;
}

export function is_headquarters(role: string): boolean {
  return role === "technical" || role === "operations";
}

/** Roles whose work area is the management desk; teachers and assistants work in learning. */
export function works_at_desk(role: string): boolean {
  return is_headquarters(role) || role === "agent";
}

/** The desk's blocks for a role and billing model, in the order they are shown. */
export function desk_blocks(role: string, costBased: boolean): DeskBlock[] {
  if (!works_at_desk(role)) return [];
  const hq = is_headquarters(role);
  const blocks: Array<DeskBlock | false> = [
    hq && "password-recovery",
    hq && costBased && "membership-opening",
    hq && !costBased && "membership-upgrade",
    hq && !costBased && "codes-and-purchases",
    !costBased && "agent-stock",
    "people",
    !costBased && "code-records",
  ];
  return blocks.filter((block): block is DeskBlock => block !== false);
}

/** The desk's first blocks fill its first screen and are drawn in its first frame; the blocks after
 *  them follow in the next frame. */
const FIRST_SCREEN_BLOCKS = 3;

/** Whether `block` is drawn only after the desk's first frame, for a role and billing model. */
export function is_below_first_screen(block: DeskBlock, role: string, costBased: boolean): boolean {
  return desk_blocks(role, costBased).indexOf(block) >= FIRST_SCREEN_BLOCKS;
}

export function desk_title(role: string, costBased: boolean): string {
  if (is_headquarters(role)) return "业务管理";
  return costBased ? "我的客户" : "我的客户与激活码";
}

export function desk_line(role: string, costBased: boolean): string {
  if (!is_headquarters(role)) return "销售来源和长期客户归属分开记录。";
  return costBased ? "会员开通、加量和报名按业务事实分别登记。" : "发码、入账和报名按业务事实分别登记。";
}

export interface HomeHero {
  heading: string;
  line: string;
  /** The view "进入工作区" opens. */
  workView: "learn" | "manage";
}

export function home_hero(role: string, costBased: boolean): HomeHero {
  if (role === "teacher") {
    return { heading: "每一节课，都有清晰的落点。", line: "整理、检查，再发布给自己负责的班级。", workView: "learn" };
  }
  if (role === "assistant") {
    return { heading: "把需要帮助的学员，放在眼前。", line: "查看分配给你的学员笔记和待跟进事项。", workView: "learn" };
  }
  return {
    heading: "清楚地管理每一份权益。",
    line: costBased ? "会员办理和报名都有独立记录。" : "发码、报名和积分入账都有独立记录。",
    workView: "manage",
  };
}

const BOUNDARIES: Record<string, [cost: string, points: string]> = {
  agent: [
    "只查看自己管理的客户状态，不查看私有文案，不办理会员额度。",
    "只查看自己管理的客户状态和名下激活码，不查看私有文案，不直接改积分。",
  ],
  operations: [
    "处理会员人工办理、报名和售后，不开放原始提示词或客户私有文案。",
    "处理发码、收款入账、报名和售后，不开放原始提示词或客户私有文案。",
  ],
  technical: [
    "管理工具启用与会员办理。提示词正文仅向单独授权的维护账号开放。",
    "管理工具启用与积分设置。提示词正文仅向单独授权的维护账号开放。",
  ],
};
const TEACHING_BOUNDARY = "只处理分配范围内的教学资料，不修改商业套餐或普通积分。";

/** The one sentence that states what the role may and may not do. */
export function role_boundary(role: string, costBased: boolean): string {
  const pair = Object.hasOwn(BOUNDARIES, role) ? BOUNDARIES[role] : undefined;
  if (!pair) return TEACHING_BOUNDARY;
  return costBased ? pair[0] : pair[1];
}
