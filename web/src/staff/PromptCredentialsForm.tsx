import type { FormEvent } from "react";
import { SingleSelect } from "../ui/SingleSelect";

export interface PromptTool {
  id: string;
  name?: unknown;
}

/** The tool to maintain and the maintainer's own password, which every maintenance request
 *  carries; submitting reads the tool's version list. */
export function PromptCredentialsForm({
  modules,
  toolId,
  onTool,
  username,
  password,
  onPassword,
  busy,
  onSubmit,
}: {
  modules: readonly PromptTool[];
  toolId: string;
  onTool: (toolId: string) => void;
  username: string;
  password: string;
  onPassword: (password: string) => void;
  busy: boolean;
  onSubmit: (event: FormEvent<HTMLFormElement>) => void;
}) {
  return (
    <form onSubmit={onSubmit}>
      <fieldset className="recovery-fields" disabled={busy}>
        <div className="field">
          <span>工具</span>
          <SingleSelect value={toolId} aria-label="工具" onChange={(event) => onTool(event.target.value)}>
            {modules.map((tool) => (
              <option key={tool.id} value={tool.id}>
                {typeof tool.name === "string" ? tool.name : tool.id}
              </option>
            ))}
          </SingleSelect>
        </div>
        <input type="text" hidden readOnly autoComplete="username" value={username} aria-hidden="true" />
        <label className="field">
          <span>当前维护账号密码</span>
          <input
            type="password"
            autoComplete="current-password"
            required
            maxLength={128}
            value={password}
            onChange={(event) => onPassword(event.target.value)}
          />
        </label>
        <button type="submit" className="button">
          {busy ? "处理中…" : "读取版本列表"}
        </button>
      </fieldset>
    </form>
  );
}
