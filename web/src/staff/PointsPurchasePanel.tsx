import type { FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import type { RunOperation } from "../shell";
import { FormButton } from "../ui/FormButton";
import { LabeledField } from "../ui/LabeledField";
import { read_form } from "../ui/read_form";
import { SingleSelect } from "../ui/SingleSelect";
import { HeldWriteNote } from "./HeldWriteNote";
import { active_members, type ManagementAccount } from "./management_api";
import { useHeldWrite } from "./useHeldWrite";

export function PointsPurchasePanel({
  request,
  runOperation,
  busy,
  accounts,
  formDrawn = true,
}: {
  request: RequestFunction;
  runOperation: RunOperation;
  busy: boolean;
  accounts: readonly ManagementAccount[];
  /** False while the page draws its first frame: the heading and the note come first, the form a
   *  frame later. */
  formDrawn?: boolean;
}) {
  const { held, send } = useHeldWrite();
  const members = active_members(accounts);
  // A new list of members starts the choice afresh.
  const memberKey = members.map((member) => member.id).join(",");

  const book = (body: unknown) => {
    void runOperation(() => send(request, "/purchase", body), "购买积分已入账");
  };

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (busy || held) return;
    const values = read_form(event);
    book({ accountId: values.accountId, points: Number(values.points), reference: values.reference });
  };

  return (
    <section className="panel">
      <h2>购买积分入账</h2>
      <p>当前为测试环境，页面数值不代表已批准的价格。仅总部可以入账。</p>
      {formDrawn && (
        <form onSubmit={submit}>
          <fieldset className="recovery-fields" disabled={held !== null}>
            <LabeledField label="会员">
              <SingleSelect key={memberKey} name="accountId" required>
                {members.length > 1 && <option value="">请选择会员</option>}
                {members.map((member) => (
                  <option key={member.id} value={member.id}>
                    {member.name}
                  </option>
                ))}
              </SingleSelect>
            </LabeledField>
            <LabeledField label="购买积分">
              <input name="points" type="number" min={1} step={1} defaultValue={10} required />
            </LabeledField>
            <LabeledField label="收款凭据 / 业务单号">
              <input name="reference" required placeholder="例如：测试收款-001" />
            </LabeledField>
          </fieldset>
          <HeldWriteNote held={held} />
          {held ? (
            <FormButton disabled={busy} onClick={() => book(held.body)}>
              按原请求核对
            </FormButton>
          ) : (
            <FormButton disabled={busy}>确认入账</FormButton>
          )}
        </form>
      )}
    </section>
  );
}
