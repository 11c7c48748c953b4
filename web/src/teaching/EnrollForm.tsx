import type { FormEvent, ReactNode } from "react";
import type { ManagementAccount } from "../staff/management_api";
import { LabeledField } from "../ui/LabeledField";
import { read_form } from "../ui/read_form";
import { SingleSelect } from "../ui/SingleSelect";
import { activeOfRole, classChoiceLabel, enrollBody } from "./teaching_rules";
import type { TeachingClass } from "./teaching_records";
import type { TeachingSave } from "./useTeachingSave";

interface Choice {
  id: string;
  label: string;
}

/** A required choice whose empty entry is offered only when there is more than one to choose;
 *  it starts over whenever its set of ids changes, so its preset follows the list. */
function RequiredChoice({
  label,
  name,
  empty,
  choices,
}: {
  label: string;
  name: string;
  empty: string;
  choices: Choice[];
}) {
  const ids = choices.map((choice) => choice.id).join("\n");
  const options: ReactNode[] = choices.map((choice) => (
    <option key={choice.id} value={choice.id}>
      {choice.label}
    </option>
  ));
  return (
    <LabeledField label={label}>
      <SingleSelect key={ids} name={name} required defaultValue="">
        {choices.length > 1 ? <option value="">{empty}</option> : null}
        {options}
      </SingleSelect>
    </LabeledField>
  );
}

const people = (accounts: ManagementAccount[]): Choice[] =>
  accounts.map((account) => ({ id: account.id, label: account.name }));

/** "安排入营": each enrolment grants its own learning allowance; the form keeps its values. */
export function EnrollForm({
  accounts,
  classes,
  save,
  busy,
}: {
  accounts: ManagementAccount[];
  classes: TeachingClass[];
  save: TeachingSave;
  busy: boolean;
}) {
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    void save("/enroll", enrollBody(read_form(event)), "报名已完成，学习额度已独立发放");
  };
  return (
    <section className="panel">
      <h2>安排入营</h2>
      <p className="muted">每次报名单独发放学习额度，不占用普通工具积分。</p>
      <form className="enroll-form" onSubmit={submit}>
        <RequiredChoice
          label="会员"
          name="accountId"
          empty="请选择会员"
          choices={people(activeOfRole(accounts, "member"))}
        />
        <RequiredChoice
          label="助教"
          name="assistantId"
          empty="请选择助教"
          choices={people(activeOfRole(accounts, "assistant"))}
        />
        <RequiredChoice
          label="班级"
          name="classId"
          empty="请选择班级"
          choices={classes.map((entry) => ({ id: entry.id, label: classChoiceLabel(entry) }))}
        />
        <LabeledField label="日程">
          <SingleSelect name="mode" defaultValue="class">
            <option value="class">跟随班级</option>
            <option value="personal">从今天起个人入营</option>
          </SingleSelect>
        </LabeledField>
        <LabeledField label="本次学习额度">
          <input name="points" type="number" min={1} defaultValue={30} />
        </LabeledField>
        <LabeledField label="报名单号">
          <input name="reference" required placeholder="每次报名唯一" />
        </LabeledField>
        <button type="submit" className="button" disabled={busy}>
          确认报名
        </button>
      </form>
    </section>
  );
}
