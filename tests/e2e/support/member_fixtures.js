// What a member who may use the direct tools has: the spoken-script tool as the fake service lists it,
// the shop profile those tools ask for, and the tool's completed tasks.
import { update_account } from "../../service/service_state.js";

export const SCRIPT_TOOL = Object.freeze({
  id: "P08",
  name: "60秒口播脚本",
  description: "把选定的视频话题写成一份适合对着镜头说的60秒文字稿。",
  points: 20,
  allowed: true,
  enabled: true,
  generation: { available: true },
  fields: [{ name: "topic", label: "视频主题", type: "textarea", required: true }],
});

export const shopProfile = (accountId) => ({
  id: `profile-${accountId}`,
  name: "老街花店",
  data: { industry: "花店", city: "成都", priceRange: "100元" },
});

/** A completed task of the spoken-script tool, as the fake service keeps it, with `fields` its own. */
export const scriptTask = (fields) => ({
  module_id: SCRIPT_TOOL.id,
  kind: "tool",
  status: "completed",
  created: Date.now(),
  input: { topic: "挑花" },
  generation_origin: { mode: "model" },
  ...fields,
});

/** Prepares the account of `phone` to hold `tasks`, with the spoken-script tool to use. */
export const holdingTasks = (service, phone, tasks) =>
  update_account(service.state, phone, { tasks, me: { modules: [SCRIPT_TOOL] } });
