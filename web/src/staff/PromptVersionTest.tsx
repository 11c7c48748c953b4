import { useState } from "react";
import { SingleSelect } from "../ui/SingleSelect";
import {
  canSubmitTest,
  maintenanceTime,
  readTestEntries,
  readTestResult,
  readTestSamples,
  readTestSubmitted,
  sampleStatusLabel,
  testResultLine,
  testStatusLabel,
  type TestEntry,
  type TestResult,
  type TestSample,
} from "./prompt_maintenance";
import type { PromptRun } from "./usePromptRunner";

interface PendingTest {
  sourceTaskId: string;
  version: number;
  requestId: string;
}

interface ShownTest {
  reference: string;
  version: number;
}

function inputText(value: unknown): string {
  return typeof value === "string" ? value : JSON.stringify(value);
}

/** A test of a saved version on an earlier task of the test account. A submission whose outcome
 *  is not confirmed is re-sent with the same request id, never as a new test. */
export function PromptVersionTest({
  openVersion,
  bodySaved,
  busy,
  hasPassword,
  run,
}: {
  openVersion: number;
  bodySaved: boolean;
  busy: boolean;
  hasPassword: boolean;
  run: PromptRun;
}) {
  const [samples, setSamples] = useState<TestSample[] | null>(null);
  const [sampleId, setSampleId] = useState("");
  const [tests, setTests] = useState<TestEntry[] | null>(null);
  const [shown, setShown] = useState<ShownTest | null>(null);
  const [result, setResult] = useState<TestResult | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  const [pending, setPending] = useState<PendingTest | null>(null);
  const sample = samples?.find((entry) => entry.id === sampleId);
  const readLocked = busy || !hasPassword;

  const submit = () => {
    const sending = pending ?? { sourceTaskId: sampleId, version: openVersion, requestId: crypto.randomUUID() };
    setPending(sending);
    void run("test", { ...sending, confirmed: true }, readTestSubmitted, (submitted) => {
      setShown(submitted);
      setResult(null);
      setPending(null);
      setConfirmed(false);
    });
  };

  const readStatus = (test: ShownTest) => {
    setShown(test);
    void run("test-status", { reference: test.reference }, readTestResult, setResult);
  };

  return (
    <section className="prompt-version-test">
      <h3>单独测试保存的版本</h3>
      <p>
        复用指定测试账号的原任务输入和当前门店资料，使用所选版本。普通用户的发布版本不变。测试会预留该账号的软件积分及原模型测试预算，失败按原规则释放软件积分；供应商请求仍可能产生费用。
      </p>
      <button
        type="button"
        className="button secondary"
        disabled={readLocked}
        onClick={() => void run("test-samples", {}, readTestSamples, setSamples)}
      >
        读取最近20个原任务样本
      </button>
      {samples ? (
        <>
          {samples.length === 0 ? (
            <p className="muted">指定测试账号暂无此工具的原任务。</p>
          ) : (
            <div className="field">
              <span>选择同工具的测试样本</span>
              <SingleSelect
                value={sampleId}
                aria-label="选择同工具的测试样本"
                disabled={busy || pending !== null}
                onChange={(event) => {
                  setSampleId(event.target.value);
                  setConfirmed(false);
                }}
              >
                <option value="">请选择原任务</option>
                {samples.map((entry) => (
                  <option key={entry.id} value={entry.id}>
                    {maintenanceTime(entry.created) +
                      " · " +
                      sampleStatusLabel(entry.status) +
                      " · " +
                      entry.id.slice(-6)}
                  </option>
                ))}
              </SingleSelect>
            </div>
          )}
          {sample ? (
            <details>
              <summary>查看复用的原输入</summary>
              {Object.entries(sample.input).map(([name, value]) => (
                <p key={name} className="preserve">
                  {inputText(value)}
                </p>
              ))}
            </details>
          ) : null}
          <label className="check-line">
            <input
              type="checkbox"
              disabled={busy}
              checked={confirmed}
              onChange={(event) => setConfirmed(event.target.checked)}
            />
            {"确认按现有测试预算和积分规则测试第" + (pending?.version ?? openVersion) + "版"}
          </label>
          <button
            type="button"
            className="button"
            disabled={
              !canSubmitTest({
                busy,
                hasPassword,
                confirmed,
                pending: pending !== null,
                sampleChosen: sample !== undefined,
                bodySaved,
                openVersion,
              })
            }
            onClick={submit}
          >
            {pending ? "核对上次提交（不重复预留）" : "提交一次版本测试"}
          </button>
          {pending && !busy ? (
            <p className="error">上次提交结果尚未确认，请先核对原提交。重新打开页面可从下方测试记录找回。</p>
          ) : null}
        </>
      ) : null}
      <button
        type="button"
        className="button secondary"
        disabled={readLocked}
        onClick={() => void run("test-history", {}, readTestEntries, setTests)}
      >
        读取最近20次版本测试记录
      </button>
      {tests?.map((entry) => (
        <button
          key={entry.reference}
          type="button"
          className="text-button"
          disabled={readLocked}
          onClick={() => readStatus({ reference: entry.reference, version: Number(entry.version) })}
        >
          {"第" + entry.version + "版 · " + maintenanceTime(entry.created) + " · " + testStatusLabel(entry.status)}
        </button>
      ))}
      {shown ? (
        <>
          <p>{"测试第" + shown.version + "版已提交。接口接收不等于生成或内容验收通过。"}</p>
          <button type="button" className="button secondary" disabled={readLocked} onClick={() => readStatus(shown)}>
            查看 / 刷新本次结果（不收费）
          </button>
        </>
      ) : null}
      {result ? (
        <div role="status">
          <p>{testResultLine(result.status)}</p>
          {result.result ? <p className="preserve">{result.result}</p> : null}
        </div>
      ) : null}
    </section>
  );
}
