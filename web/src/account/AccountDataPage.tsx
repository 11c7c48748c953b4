import { useEffect, useRef, useState } from "react";
import { is_native_host } from "../native/bridge";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { save_export_volume } from "../native/result_commands";
import { export_page_path, read_account_export } from "../privacy/account_export";
import type { PersonalItemKind } from "../privacy/record_fragment_assembler";
import { ErrorAlert } from "../ui/ErrorAlert";
import { useSingleFlight } from "../ui/useSingleFlight";
import { browser_volume_name, export_failure_text, export_outcome_text, export_progress_text } from "./export_outcome";
import { PersonalDataList } from "./PersonalDataList";

const TEXT_LEFT = "已离开导出页面，后续读取已停止。";
const URL_KEPT_MS = 30_000;

const KINDS: Array<{ kind: PersonalItemKind; label: string }> = [
  { kind: "profile", label: "门店与账号" },
  { kind: "task", label: "任务成果" },
  { kind: "note", label: "学习笔记" },
];

/** A browser has no save dialog: each volume becomes one download. */
function download_volume(volume: Blob, part: number): boolean {
  const url = URL.createObjectURL(volume);
  const link = document.createElement("a");
  link.href = url;
  link.download = browser_volume_name(part);
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), URL_KEPT_MS);
  return true;
}

interface Props {
  request: RequestFunction;
  onBack: () => void;
  moduleName: (moduleId: unknown) => string;
}

/** "我的资料与导出": the whole-account export as JSON volumes, and the deletion of single items. */
export function AccountDataPage({ request, onBack, moduleName }: Props) {
  const native = is_native_host();
  const { busy, run } = useSingleFlight();
  const [count, setCount] = useState(0);
  const [outcome, setOutcome] = useState("");
  const [error, setError] = useState("");
  const [kind, setKind] = useState<PersonalItemKind>("profile");
  const left = useRef(false);

  useEffect(() => {
    left.current = false;
    return () => {
      left.current = true;
    };
  }, []);

  const exportAll = () =>
    run(true, async () => {
      setCount(0);
      setOutcome("");
      setError("");
      let handled = 0;
      try {
        const result = await read_account_export(
          (section, cursor) => {
            if (left.current) return Promise.reject(new Error(TEXT_LEFT));
            return request(export_page_path(section, cursor));
          },
          async (volume, part) => {
            if (left.current) return false;
            return native ? save_export_volume(volume, part) : download_volume(volume, part);
          },
          (saved) => {
            handled = saved;
            if (!left.current) setCount(saved);
          },
        );
        if (!left.current) setOutcome(export_outcome_text(result.complete, result.savedParts, native));
      } catch (failure) {
        if (!left.current) setError(export_failure_text(error_message(failure), handled));
      }
    });

  const exporting = busy !== null;
  return (
    <section className="lifecycle-page">
      <button type="button" className="back" disabled={exporting} onClick={onBack}>
        ← 返回账号与安全
      </button>
      <h1>我的资料与导出</h1>
      <p>会员到期或撤回 AI 同意后，仍可导出和管理已有个人资料。</p>
      <section className="panel">
        <h2>导出共同账号资料</h2>
        <p>
          包括账号资料、任务成果、学习笔记、个人学习与工作人员记录及必要账目。按分卷保存，取消保存会停止后续读取；单份成果的
          Word 导出仍在成果页。
        </p>
        <p>导出后请妥善保存这些包含个人资料的文件。注销不会删除你自行保存到设备上的导出文件。</p>
        <button type="button" className="button secondary" disabled={exporting} onClick={() => void exportAll()}>
          {exporting ? "正在逐卷导出…" : "导出全部账号资料"}
        </button>
        {exporting ? <p role="status">{export_progress_text(count, native)}</p> : null}
        {outcome ? <p role="status">{outcome}</p> : null}
        <ErrorAlert text={error} />
      </section>
      <section className="panel">
        <h2>自行删除个人内容</h2>
        <p>先选择内容，再核对关联影响。删除不是注销账号，也不会解除会员或改变设备规则。</p>
        <div className="segments" aria-label="个人资料类型" role="group">
          {KINDS.map((entry) => (
            <button
              key={entry.kind}
              type="button"
              className={entry.kind === kind ? "selected" : undefined}
              aria-pressed={entry.kind === kind}
              disabled={exporting}
              onClick={() => setKind(entry.kind)}
            >
              {entry.label}
            </button>
          ))}
        </div>
        <PersonalDataList key={kind} kind={kind} request={request} moduleName={moduleName} disabled={exporting} />
      </section>
    </section>
  );
}
