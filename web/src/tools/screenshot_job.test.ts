import {
  base64_of,
  check_job_reply,
  file_acceptable,
  job_storage_key,
  stored_job_id,
  store_job_id,
} from "./screenshot_job";

const SCOPE = { accountId: "a1", profileId: "p1", moduleId: "P01", field: "accountReference" };
const JOB = "0f8fad5b-d9cb-469f-a165-70867728950e";
const reply = (fields: Record<string, unknown>) => ({
  jobId: JOB,
  profileId: "p1",
  moduleId: "P01",
  field: "accountReference",
  ...fields,
});

describe("screenshot jobs", () => {
  it.each([
    ["image/png", 1, true],
    ["image/jpeg", 4_194_304, true],
    ["image/png", 4_194_305, false],
    ["image/png", 0, false],
    ["image/gif", 100, false],
  ])("%s of %i bytes acceptable: %s", (type, size, ok) => {
    expect(file_acceptable({ type, size })).toBe(ok);
  });

  it("keeps the job per account, profile, tool and field, and takes only identifier-shaped values", () => {
    expect(job_storage_key(SCOPE)).toBe('screenshot-job:["a1","p1","P01","accountReference"]');
    store_job_id(SCOPE, JOB);
    expect(stored_job_id(SCOPE)).toBe(JOB);
    expect(stored_job_id({ ...SCOPE, field: "other" })).toBe("");
    sessionStorage.setItem(job_storage_key(SCOPE), "not-an-id");
    expect(stored_job_id(SCOPE)).toBe("");
    store_job_id(SCOPE, null);
    expect(sessionStorage.getItem(job_storage_key(SCOPE))).toBeNull();
  });

  it.each([
    ["nothing", null, "没有找到这次识别任务，可清除记录后重新选择图片。"],
    ["another job", reply({ jobId: "x", status: "running" }), "截图结果关联不正确，请重新读取。"],
    ["another field", reply({ field: "notes", status: "running" }), "截图结果关联不正确，请重新读取。"],
    ["an unknown status", reply({ status: "done" }), "截图结果关联不正确，请重新读取。"],
    ["a result without cautions", reply({ status: "completed", result: { text: "文字" } }), "识别文字格式不正确"],
  ])("refuses %s", (_name, value, message) => {
    expect(() => check_job_reply(value, SCOPE, JOB)).toThrow(message);
  });

  it("takes a completed job's text and cautions", () => {
    expect(
      check_job_reply(reply({ status: "completed", result: { text: "昵称", uncertain: ["数字不清"] } }), SCOPE, JOB),
    ).toMatchObject({
      status: "completed",
      result: { text: "昵称", uncertain: ["数字不清"] },
    });
  });

  it("encodes bytes as padded Base64 across pieces", () => {
    const bytes = new Uint8Array(20_000).map((_, index) => index % 251);
    expect(base64_of(bytes)).toBe(btoa(Array.from(bytes, (byte) => String.fromCharCode(byte)).join("")));
    expect(base64_of(new TextEncoder().encode("ab"))).toBe("YWI=");
    expect(base64_of(new Uint8Array(4 * 1024 * 1024)).length).toBe(5_592_408);
  });
});
