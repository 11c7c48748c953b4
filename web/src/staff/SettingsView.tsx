import { runtime_status_labels, useAccount, useReloadAccount, useRequests, useRuntimeStatus } from "../shell";
import { ShieldCheckIcon } from "../ui/icons";
import { PromptMaintenancePanel } from "./PromptMaintenancePanel";
import { ToolSettingsPanel } from "./ToolSettingsPanel";

/** The settings view ("/tool-settings") of the technical staff: prompt maintenance, then the
 *  tools' descriptions, prices and availability. */
export default function SettingsView() {
  const snapshot = useAccount();
  const status = useRuntimeStatus();
  const { shell_request } = useRequests();
  const reloadAccount = useReloadAccount();
  const modules = snapshot.modules ?? [];
  return (
    <>
      <div className="page-heading">
        <div>
          <h1>
            <ShieldCheckIcon aria-hidden="true" width={26} height={26} style={{ verticalAlign: "-3px" }} /> 工具设置
          </h1>
          <p>{"仅技术管理身份可调整。当前生成环境：" + runtime_status_labels(status).title + "。"}</p>
        </div>
      </div>
      <PromptMaintenancePanel
        key={snapshot.account.id}
        request={shell_request}
        modules={modules}
        username={snapshot.account.username}
      />
      <ToolSettingsPanel modules={modules} request={shell_request} onSaved={reloadAccount} />
    </>
  );
}
