import { useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { is_outcome_unknown } from "../native/request_error";
import { useSingleFlight } from "../ui/useSingleFlight";
import { format_beijing_minute, format_yuan, operation_error_text } from "./membership_format";
import {
  FALLBACK_PRICES,
  forget_pending_opening,
  kind_record_name,
  OPENING_KINDS,
  opening_receipt,
  read_pending_opening,
  store_pending_opening,
  type OpeningKind,
  type OpeningPlan,
  type OpeningReceipt,
} from "./membership_opening";
import { PlanReview, ReferenceFields } from "./MembershipPanelParts";
import { MembershipQuotaCards } from "./MembershipQuotaCards";
import { membership_path, read_membership_snapshot, useMembershipReader } from "./membership_reader";

interface Customer {
  id: string;
  name: string;
  role: string;
  status: string;
}

/** Headquarters open or renew a cost-based membership, or add an add-on pack, against the
 *  business reference of a payment checked outside the software. An unanswered request is only
 *  ever re-checked by its reference or resent as it was. */
export function MembershipOpeningPanel({
  operatorId,
  accounts,
  request,
  onChanged,
}: {
  operatorId: string;
  accounts: readonly Customer[];
  request: RequestFunction;
  onChanged: () => Promise<void>;
}) {
  const customers = accounts.filter((account) => account.role === "member" && account.status === "active");
  const [restored] = useState(() => read_pending_opening(operatorId));
  const [customerId, setCustomerId] = useState(restored?.body.accountId ?? "");
  const [kind, setKind] = useState<OpeningKind>(restored?.body.kind ?? "membership");
  const [reference, setReference] = useState(restored?.body.reference ?? "");
  const [reason, setReason] = useState(restored?.body.reason ?? "");
  const [confirmed, setConfirmed] = useState(false);
  const [plan, setPlan] = useState<OpeningPlan | null>(restored);
  const [uncertain, setUncertain] = useState(restored !== null);
  const [message, setMessage] = useState(restored ? "发现一笔结果尚未确认的办理，请先核对原业务单号。" : "");
  const [receipt, setReceipt] = useState<OpeningReceipt | null>(null);
  const [reload, setReload] = useState(0);
  const flight = useSingleFlight();
  const running = flight.busy !== null;

  const membership = useMembershipReader(request, customerId || undefined, reload, customerId !== "");
  const prices = membership.data?.plan;
  const price_of = (chosen: OpeningKind) =>
    (chosen === "membership" ? prices?.membershipPriceFen : prices?.addonPriceFen) ?? FALLBACK_PRICES[chosen];
  const customerName = (id: string) => customers.find((customer) => customer.id === id)?.name ?? "";

  const settled = (next: OpeningReceipt) => {
    forget_pending_opening(operatorId);
    setReceipt(next);
    setPlan(null);
    setUncertain(false);
    setConfirmed(false);
    setReference("");
    setReason("");
    setReload((count) => count + 1);
  };

  const review = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const trimmedReference = reference.trim();
    const trimmedReason = reason.trim();
    if (customerId === "" || trimmedReference === "" || trimmedReason === "") {
      setMessage("请先选定客户并填写业务单号、备注。");
      return;
    }
    setPlan({
      body: { accountId: customerId, kind, reference: trimmedReference, reason: trimmedReason, paymentConfirmed: true },
      memberName: customerName(customerId),
    });
    setConfirmed(false);
    setMessage("");
    setReceipt(null);
  };

  const send = (sent: OpeningPlan) =>
    flight.run(true, async () => {
      setMessage("");
      store_pending_opening(operatorId, sent);
      let reply: unknown;
      try {
        reply = await request("/membership/open", sent.body);
      } catch (failure) {
        if (is_outcome_unknown(failure)) {
          setUncertain(true);
          setMessage("尚未收到办理结果。请保留原业务单号，先核对记录；如需重试，只能按原单号重试。");
        } else {
          forget_pending_opening(operatorId);
          setUncertain(false);
          setMessage(operation_error_text(failure));
        }
        return;
      }
      settled(opening_receipt(reply, sent));
      try {
        await onChanged();
      } catch {
        setMessage("办理已成功，但客户列表暂未刷新。请勿重复新建业务单。");
      }
    });

  const recheck = (sent: OpeningPlan) =>
    flight.run(true, async () => {
      setMessage("");
      let operations;
      try {
        operations = read_membership_snapshot(await request(membership_path(sent.body.accountId))).operations;
      } catch {
        setMessage("暂时无法核对记录，请保留原业务单号并稍后再试。");
        return;
      }
      const found = operations.find((operation) => operation.reference === sent.body.reference);
      if (!found) {
        setMessage("暂未查到原业务单号。记录只展示最近 100 笔；可稍后再查，或用原单号重试。");
        return;
      }
      if (found.kind !== sent.body.kind || found.reason !== sent.body.reason) {
        setMessage("该业务单号已有其他办理记录。请核对原单，不要再次提交。");
        return;
      }
      settled({
        memberName: sent.memberName,
        kind: found.kind,
        priceFen: typeof found.price_fen === "number" ? found.price_fen : null,
        reference: sent.body.reference,
        expiresAt: null,
      });
      try {
        await onChanged();
      } catch {
        setMessage("已查到办理记录，但客户列表暂未刷新。");
      }
    });

  const formBlocked = customerId === "" || running || membership.loading || membership.error !== "";

  return (
    <section className="panel membership-upgrade">
      <h2>会员人工办理</h2>
      <p>
        {"基础会员 " +
          format_yuan(price_of("membership")) +
          "／30 天；加量包 " +
          format_yuan(price_of("addon")) +
          "／份。收款在软件外人工确认，提交后由服务端办理额度。"}
      </p>
      <label className="field">
        <span>选择客户</span>
        <select
          value={customerId}
          disabled={plan !== null || running}
          onChange={(event) => {
            setCustomerId(event.currentTarget.value);
            setReceipt(null);
            setMessage("");
          }}
        >
          <option value="">请选择客户</option>
          {customers.map((customer) => (
            <option key={customer.id} value={customer.id}>
              {customer.name + "（" + customer.id + "）"}
            </option>
          ))}
        </select>
      </label>
      {customerId !== "" &&
        (membership.loading ? (
          <p role="status">正在读取该客户额度…</p>
        ) : membership.error ? (
          <div className="error" role="alert">
            {membership.error}
            <button type="button" className="text-button" onClick={() => setReload((count) => count + 1)}>
              重新读取
            </button>
          </div>
        ) : membership.data ? (
          <MembershipQuotaCards value={membership.data} />
        ) : null)}
      {receipt && (
        <div className="upgrade-receipt" role="status">
          <h3>办理记录已确认</h3>
          <p>
            {receipt.memberName +
              " · " +
              kind_record_name(receipt.kind) +
              " · " +
              format_yuan(receipt.priceFen) +
              "。业务单号：" +
              receipt.reference}
          </p>
          {receipt.expiresAt !== null && <p>{"本次有效至：" + format_beijing_minute(receipt.expiresAt)}</p>}
        </div>
      )}
      {plan ? (
        <PlanReview
          title={uncertain ? "核对原办理" : "核对本次办理"}
          rows={[
            ["客户", plan.memberName],
            ["项目", OPENING_KINDS[plan.body.kind].review],
            ["人工实收", format_yuan(price_of(plan.body.kind))],
            ["业务单号", plan.body.reference],
            ["备注", plan.body.reason],
          ]}
          confirmText="我已核对这位客户的人工实收和业务单号，确认办理"
          confirmed={confirmed}
          onConfirmed={setConfirmed}
          running={running}
          actions={
            <>
              <button type="button" className="button" disabled={running || !confirmed} onClick={() => void send(plan)}>
                {uncertain ? "按原单号重试" : "确认办理并生效"}
              </button>
              {uncertain ? (
                <button
                  type="button"
                  className="button secondary"
                  disabled={running}
                  onClick={() => void recheck(plan)}
                >
                  仅核对原单是否已办理
                </button>
              ) : (
                <button
                  type="button"
                  className="button secondary"
                  disabled={running}
                  onClick={() => {
                    setPlan(null);
                    setConfirmed(false);
                  }}
                >
                  返回修改
                </button>
              )}
            </>
          }
        >
          {uncertain && <p>结果未确认时，不能更换客户、项目或单号。原单号重试会按同一笔业务核对。</p>}
        </PlanReview>
      ) : (
        <form onSubmit={review}>
          <label className="field">
            <span>办理项目</span>
            <select value={kind} onChange={(event) => setKind(event.currentTarget.value as OpeningKind)}>
              <option value="membership">{OPENING_KINDS.membership.option}</option>
              <option value="addon">{OPENING_KINDS.addon.option}</option>
            </select>
          </label>
          <ReferenceFields
            reference={reference}
            onReference={setReference}
            reason={reason}
            onReason={setReason}
            texts={{
              reference: "收款凭据／业务单号",
              referencePlaceholder: "填写本次人工收款对应的单号",
              referenceNote: "同一笔业务使用同一个单号；另一次收款须使用新单号。",
              reason: "办理备注",
              reasonPlaceholder: "写明收款核对和办理原因",
            }}
            reasonLength={[2, 500]}
          />
          <button type="submit" className="button" disabled={formBlocked}>
            下一步：核对人工办理
          </button>
        </form>
      )}
      {message && (
        <div className="error" role="alert">
          {message}
        </div>
      )}
      {customerId !== "" && membership.data && (
        <details className="upgrade-history">
          <summary>查看这位客户最近的办理记录</summary>
          {membership.data.operations.length === 0 ? (
            <p>暂无办理记录。</p>
          ) : (
            membership.data.operations.map((operation) => (
              <article key={operation.id}>
                <p>{kind_record_name(operation.kind) + " · " + format_yuan(operation.price_fen)}</p>
                <p>{"业务单号：" + (operation.reference ?? "")}</p>
                <p>{operation.reason ?? ""}</p>
                <p>{format_beijing_minute(operation.created)}</p>
              </article>
            ))
          )}
        </details>
      )}
      {customers.length === 0 && <p>当前没有可办理的有效客户账号。</p>}
    </section>
  );
}
