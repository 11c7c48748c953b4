import {
  list_value,
  record_value,
  text_value,
  type MatrixAccountChoice,
  type MatrixAccountMaterial,
  type OfferedAccount,
} from "./values";

export const MATRIX_MAX_ACCOUNTS = 5;

type MaterialPart = keyof MatrixAccountMaterial;

const MATERIAL_PARTS: readonly {
  key: MaterialPart;
  caption: string;
  longest: number;
  long?: boolean;
  required?: boolean;
}[] = [
  { key: "name", caption: "账号名称", longest: 200, required: true },
  { key: "publicAccountRef", caption: "账号主页或公开标识（选填）", longest: 300 },
  { key: "accountType", caption: "账号类型（选填）", longest: 100 },
  { key: "role", caption: "内容分工", longest: 2000, long: true, required: true },
  { key: "audience", caption: "目标受众", longest: 2000, long: true, required: true },
];

const CHOICE_PARTS: readonly { key: "role" | "audience"; caption: string }[] = [
  { key: "role", caption: "内容角色" },
  { key: "audience", caption: "目标受众" },
];

type Change = (value: unknown[]) => void;

// Cost billing: the member describes up to five accounts by hand.
function DescribedAccounts({ entries, onChange }: { entries: unknown[]; onChange: Change }) {
  const edit = (index: number, key: MaterialPart, text: string) =>
    onChange(entries.map((entry, at) => (at === index ? { ...record_value(entry), [key]: text } : entry)));
  return (
    <>
      {entries.map((entry, index) => {
        const number = index + 1;
        const account = record_value(entry);
        return (
          <div role="group" aria-label={`账号 ${number}`} key={index}>
            <strong>{`账号 ${number}`}</strong>
            {MATERIAL_PARTS.map((part) => {
              const props = {
                "aria-label": `账号 ${number}：${part.caption}`,
                maxLength: part.longest,
                required: part.required,
                value: text_value(account[part.key]),
                onChange: (event: { target: { value: string } }) => edit(index, part.key, event.target.value),
              };
              return (
                <label key={part.key}>
                  {part.caption}
                  {part.long ? <textarea rows={2} {...props} /> : <input {...props} />}
                </label>
              );
            })}
            <button
              type="button"
              className="text-button"
              aria-label={`删除账号 ${number}`}
              onClick={() => onChange(entries.filter((_, at) => at !== index))}
            >
              删除这份账号资料
            </button>
          </div>
        );
      })}
      <button
        type="button"
        className="button secondary"
        disabled={entries.length >= MATRIX_MAX_ACCOUNTS}
        onClick={() => onChange([...entries, { name: "", role: "", audience: "" }])}
      >
        添加账号资料
      </button>
      <small>{`${entries.length}/5 个账号`}</small>
    </>
  );
}

// Other billing: the member picks among the authorised accounts the host offers.
function ChosenAccounts({
  entries,
  accounts,
  onChange,
}: {
  entries: unknown[];
  accounts: readonly OfferedAccount[];
  onChange: Change;
}) {
  if (accounts.length === 0) return <p role="status">当前没有可选的授权账号，请先核对账号范围。</p>;
  const entry_of = (id: string) => entries.map(record_value).find((entry) => entry.accountId === id);
  const full = entries.length >= MATRIX_MAX_ACCOUNTS;
  const toggle = (account: OfferedAccount, ticked: boolean) => {
    if (!ticked) {
      onChange(entries.filter((entry) => record_value(entry).accountId !== account.accountId));
      return;
    }
    const choice: MatrixAccountChoice = {
      accountId: account.accountId,
      platform: account.platform,
      accountType: account.accountType,
      role: "",
      audience: "",
    };
    onChange([...entries, choice]);
  };
  const edit = (id: string, key: "role" | "audience", text: string) =>
    onChange(
      entries.map((entry) => (record_value(entry).accountId === id ? { ...record_value(entry), [key]: text } : entry)),
    );
  return (
    <>
      {accounts.map((account) => {
        const chosen = entry_of(account.accountId);
        return (
          <div key={account.accountId}>
            <label className="check-line">
              <input
                type="checkbox"
                checked={chosen !== undefined}
                disabled={chosen === undefined && full}
                onChange={(event) => toggle(account, event.target.checked)}
              />
              {`${account.name} · ${account.platformLabel}`}
            </label>
            {chosen &&
              CHOICE_PARTS.map(({ key, caption }) => (
                <label key={key}>
                  {caption}
                  <input
                    aria-label={`${account.name}：${caption}`}
                    value={text_value(chosen[key])}
                    onChange={(event) => edit(account.accountId, key, event.target.value)}
                  />
                </label>
              ))}
          </div>
        );
      })}
    </>
  );
}

/** The accounts of a matrix: described by hand under cost billing, else chosen among the offered. */
export function MatrixAccountsInput({
  value,
  onChange,
  accounts = [],
  costBilling = false,
}: {
  value: unknown;
  onChange: Change;
  accounts?: readonly OfferedAccount[];
  costBilling?: boolean;
}) {
  const entries = list_value(value);
  return costBilling ? (
    <DescribedAccounts entries={entries} onChange={onChange} />
  ) : (
    <ChosenAccounts entries={entries} accounts={accounts} onChange={onChange} />
  );
}
