// The tool settings form: what it loads from a tool record, when it counts as changed, and the
// reply of a save, checked where it enters.
import { RequestError } from "../native/request_error";
import { is_record } from "../native/reply_guards";

export interface SettingsTool {
  id: string;
  name?: unknown;
  description?: unknown;
  points?: unknown;
  enabled?: unknown;
  settingsVersion?: unknown;
}

export interface SettingsForm {
  description: string;
  points: string;
  enabled: boolean;
}

/** A record without description, points or flag loads as "", 1 point and enabled. */
export function formFromTool(tool: SettingsTool): SettingsForm {
  return {
    description: typeof tool.description === "string" ? tool.description : "",
    points: typeof tool.points === "number" ? String(tool.points) : "1",
    enabled: typeof tool.enabled === "boolean" ? tool.enabled : true,
  };
}

/** Compared with the record as the form loads it, so a record lacking a field is not "changed"
 *  the moment it is chosen. */
export function isFormChanged(tool: SettingsTool | null, form: SettingsForm): boolean {
  if (!tool) return false;
  const loaded = formFromTool(tool);
  return form.description !== loaded.description || form.points !== loaded.points || form.enabled !== loaded.enabled;
}

/** One entry of the tool selector. */
export function toolChoiceLabel(tool: SettingsTool): string {
  const name = typeof tool.name === "string" ? tool.name : tool.id;
  const { points, enabled } = formFromTool(tool);
  return name + " · " + points + "积分 · " + (enabled ? "启用" : "停用");
}

export interface SavedSettings {
  description: string;
  points: number;
  enabled: boolean;
  version: unknown;
}

/** POST /tool-settings */
export function readSavedSettings(reply: unknown): SavedSettings {
  if (
    !is_record(reply) ||
    typeof reply.description !== "string" ||
    typeof reply.points !== "number" ||
    typeof reply.enabled !== "boolean" ||
    !("version" in reply)
  ) {
    throw new RequestError("服务返回的工具设置格式无效，请读取最新设置后核对。", {
      retryable: false,
      outcomeUnknown: false,
    });
  }
  return { description: reply.description, points: reply.points, enabled: reply.enabled, version: reply.version };
}
