import { is_record } from "../native/reply_guards";

/** The usage order and the checks that come with a topic result. */
export function TopicGuidance({ value }: { value: unknown }) {
  if (!is_record(value)) return null;
  const { usageOrder, complianceNotes } = value;
  if (typeof usageOrder !== "string" || !Array.isArray(complianceNotes)) return null;
  if (!complianceNotes.every((note) => typeof note === "string")) return null;
  return (
    <section>
      <h3>推荐使用顺序</h3>
      <p>{usageOrder}</p>
      <h3>拍摄与事实核对</h3>
      <ol>
        {complianceNotes.map((note, index) => (
          <li key={index}>{note}</li>
        ))}
      </ol>
    </section>
  );
}
