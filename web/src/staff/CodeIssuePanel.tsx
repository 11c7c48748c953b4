import type { FormEvent, ReactNode } from "react";
import type { RequestFunction } from "../native/request_client";
import type { RunOperation } from "../shell";
import { FormButton } from "../ui/FormButton";
import { LabeledField } from "../ui/LabeledField";
import { read_form } from "../ui/read_form";
import { SingleSelect } from "../ui/SingleSelect";
import { HeldWriteNote } from "./HeldWriteNote";
import { read_issued_codes, type IssuedCode } from "./management_api";
import { useHeldWrite } from "./useHeldWrite";

export interface CodeIssueBody {
  tier: string;
  duration: number;
  unit: "days" | "months";
  points: number;
  count: number;
  reference: string;
}

/** The body of POST /codes from the form: the 30-day choice counts in days, the others in months. */
export function code_issue_body(values: Record<string, string>): CodeIssueBody {
  return {
    tier: values.tier,
    duration: Number(values.duration),
    unit: values.duration === "30" ? "days" : "months",
    points: Number(values.points),
    count: Number(values.count),
    reference: values.reference,
  };
}

export function CodeIssuePanel({
  request,
  runOperation,
  busy,
  pointsLabel,
  setIssued,
  formDrawn = true,
  onIssued,
  children,
}: {
  request: RequestFunction;
  runOperation: RunOperation;
  busy: boolean;
  pointsLabel: string;
  setIssued: (codes: IssuedCode[]) => void;
  /** False while the page draws its first frame: the heading and the note come first, the form a
   *  frame later. */
  formDrawn?: boolean;
  /** Re-reads the desk's data after a batch was issued. */
  onIssued: () => Promise<void>;
  /** The batch just issued, shown under the form. */
  children?: ReactNode;
}) {
  const { held, send } = useHeldWrite();

  const issue = (body: unknown) => {
    setIssued([]);
    void runOperation(async () => {
      setIssued(read_issued_codes(await send(request, "/codes", body)));
      await onIssued();
    }, "这批码已准备好，请复制保管");
  };

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (busy || held) return;
    issue(code_issue_body(read_form(event)));
  };

  return (
    <section className="panel">
      <h2>总部直发激活码</h2>
      <p>直接提供给客户。分配给代理请使用下方「代理采购与库存」。</p>
      {formDrawn && (
        <form onSubmit={submit}>
          <fieldset className="recovery-fields" disabled={held !== null}>
            <LabeledField label="套餐">
              <SingleSelect name="tier" defaultValue="trial">
                <option value="trial">体验版</option>
                <option value="standard">大众版</option>
                <option value="coaching">1v1私教版</option>
              </SingleSelect>
            </LabeledField>
            <LabeledField label="期限">
              <SingleSelect name="duration" defaultValue="30">
                <option value="30">30天</option>
                <option value="3">3个月</option>
                <option value="6">6个月</option>
                <option value="12">12个月</option>
              </SingleSelect>
            </LabeledField>
            <LabeledField label={pointsLabel}>
              <input name="points" type="number" min={1} step={1} defaultValue={30} required />
            </LabeledField>
            <LabeledField label="生成数量">
              <input name="count" type="number" min={1} max={50} step={1} defaultValue={1} required />
            </LabeledField>
            <LabeledField label="发码业务单号">
              <input name="reference" required minLength={3} maxLength={80} placeholder="填写对应采购或发码单号" />
              <small>同一单号重试会找回同一批码，不重复生成。</small>
            </LabeledField>
          </fieldset>
          <HeldWriteNote held={held} />
          {held ? (
            <FormButton disabled={busy} onClick={() => issue(held.body)}>
              按原请求核对
            </FormButton>
          ) : (
            <FormButton disabled={busy}>生成测试码</FormButton>
          )}
        </form>
      )}
      {children}
    </section>
  );
}
