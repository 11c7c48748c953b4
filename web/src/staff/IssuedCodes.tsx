import type { IssuedCode } from "./management_api";

/** The batch just issued, shown until hidden or replaced; it is kept nowhere else. */
export function IssuedCodes({
  codes,
  onHide,
  onCopied,
  onCopyFailed,
}: {
  codes: readonly IssuedCode[];
  onHide: () => void;
  onCopied: () => void;
  onCopyFailed: () => void;
}) {
  if (codes.length === 0) return null;
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(codes.map((code) => code.code).join("\n"));
      onCopied();
    } catch {
      onCopyFailed();
    }
  };
  return (
    <div className="codes-reveal">
      <p>本批激活码 · 请复制保管</p>
      {codes.map((code) => (
        <code key={code.id}>{code.code}</code>
      ))}
      <button type="button" className="text-button" onClick={() => void copy()}>
        复制全部
      </button>
      <button type="button" className="text-button" onClick={onHide}>
        隐藏
      </button>
    </div>
  );
}
