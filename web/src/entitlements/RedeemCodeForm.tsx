import { useId, useRef, useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { useSingleFlight } from "../ui/useSingleFlight";

const TEXT_FALLBACK = "兑换未完成，请稍后再试";
const TEXT_NO_SUCH_CODE = "激活码不正确，请核对后重新兑换。";

function redemption_error_text(failure: unknown): string {
  const text = error_message(failure, TEXT_FALLBACK);
  return text === "激活码不存在" ? TEXT_NO_SUCH_CODE : text;
}

interface Props {
  request: RequestFunction;
  /** Brings the page up to date after a redemption; its failure does not undo the redemption. */
  onRedeemed: () => Promise<void>;
}

/** Redeems a membership code. A redemption whose follow-up refresh fails stays done: the code is
 *  cleared so it is not sent again, and the refresh failure is shown with its own retry. */
export function RedeemCodeForm({ request, onRedeemed }: Props) {
  const { busy, run } = useSingleFlight();
  const [code, setCode] = useState("");
  const [error, setError] = useState("");
  const [refreshFailed, setRefreshFailed] = useState("");
  const field = useRef<HTMLInputElement>(null);
  const errorId = useId();

  const refresh = async () => {
    try {
      await onRedeemed();
      setRefreshFailed("");
    } catch (failure) {
      setRefreshFailed(error_message(failure, TEXT_FALLBACK));
    }
  };

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    void run(true, async () => {
      setError("");
      setRefreshFailed("");
      try {
        await request("/redeem", { code: code.trim() });
      } catch (failure) {
        setError(redemption_error_text(failure));
        requestAnimationFrame(() => field.current?.focus());
        return;
      }
      setCode("");
      await refresh();
    });
  };

  const refreshing = busy !== null;
  return (
    <form onSubmit={submit}>
      <label className="field">
        <span>激活码</span>
        <input
          ref={field}
          name="code"
          autoComplete="off"
          spellCheck={false}
          maxLength={50}
          placeholder="输入总部或代理提供的激活码"
          required
          disabled={refreshing}
          value={code}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? errorId : undefined}
          onChange={(event) => {
            setCode(event.currentTarget.value);
            setError("");
          }}
        />
      </label>
      {error ? (
        <div id={errorId} className="error redemption-error" role="alert">
          {error}
        </div>
      ) : null}
      {refreshFailed ? (
        <div className="warning" role="status">
          激活码已兑换，但会员信息刷新未完成：{refreshFailed}
          <button type="button" className="text-button" disabled={refreshing} onClick={() => void run(true, refresh)}>
            重新刷新会员信息
          </button>
        </div>
      ) : null}
      <button type="submit" className="button" disabled={refreshing}>
        {refreshing ? "正在兑换…" : "确认兑换"}
      </button>
    </form>
  );
}
