import { native_invoke } from "./bridge";

export type PrintMode = "pdf" | "printer";
export type SavedFileFormat = "docx" | "json" | "txt";

const TEXT_SHARE_FAILED = "系统分享未能打开，请检查网络后重试；较长内容可先导出Word。";
const TEXT_PRINT_FAILED = "打印窗口未能打开，请检查网络或先导出Word。";
const TEXT_SAVE_UNCLEAR = "未收到明确的保存结果，请在文件管理中检查。";
const TEXT_SAVE_FAILED = "文件未能保存，请重试。";
const TEXT_VOLUME_INVALID = "账号导出分卷无效或过大。";
const TEXT_VOLUME_UNCONFIRMED = "账号导出分卷未能确认保存，请检查文件管理后重试。";

const PRINT_ANSWERS = ["opened", "saved", "cancelled"];
/** The most a result's text export may hold for the core to print it or save it as PDF, in UTF-8
 *  bytes: `max_text_bytes` of src/export/result_text_confirmation.cpp, which refuses a larger one. */
export const PRINTABLE_TEXT_BYTES = 262_144;
const LARGEST_VOLUME_BYTES = 65_536;
const LARGEST_VOLUME_PART = 1_000_000;

// The file's bytes as base64 text, which the browser writes away from the page's script. The core
// reads either this or an array of numbers; an array of a document of megabytes, and its JSON, held
// the page's thread for most of a second.
function base64_of(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const address = String(reader.result);
      const comma = address.indexOf(",");
      // An empty file may come as a bare "data:".
      resolve(comma < 0 ? "" : address.slice(comma + 1));
    };
    reader.onerror = () => reject(reader.error ?? new Error("read failed"));
    reader.readAsDataURL(file);
  });
}

export async function share_result(taskId: string): Promise<void> {
  let answer: unknown;
  try {
    answer = await native_invoke()("native_share_result", { taskId });
  } catch {
    throw new Error(TEXT_SHARE_FAILED);
  }
  if (answer !== true) throw new Error(TEXT_SHARE_FAILED);
}

// UTF-8 bytes of the text, as the service sends it, counted only until they pass the limit: a text of
// megabytes costs no more than one at the limit, and no copy is made. A lone surrogate is sent as
// U+FFFD, three bytes.
function over_printable_bytes(text: string): boolean {
  let bytes = 0;
  for (let index = 0; index < text.length && bytes <= PRINTABLE_TEXT_BYTES; index += 1) {
    const unit = text.charCodeAt(index);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && (text.charCodeAt(index + 1) & 0xfc00) === 0xdc00) {
      bytes += 4;
      index += 1;
    } else bytes += 3;
  }
  return bytes > PRINTABLE_TEXT_BYTES;
}

/** Refuses at once, in the words of a refused `print_result`, a result whose text export the core
 *  would refuse for its size: `exported` is the result's text as the service keeps and exports it. */
export function check_printable(exported: string): void {
  if (over_printable_bytes(exported)) throw new Error(TEXT_PRINT_FAILED);
}

export async function print_result(taskId: string, mode: PrintMode = "pdf"): Promise<string> {
  const args = mode === "printer" ? { taskId, systemDialog: true } : { taskId };
  let answer: unknown;
  try {
    answer = await native_invoke()("native_print_result", args);
  } catch {
    throw new Error(TEXT_PRINT_FAILED);
  }
  if (typeof answer !== "string" || !PRINT_ANSWERS.includes(answer)) {
    throw new Error(TEXT_PRINT_FAILED);
  }
  return answer;
}

// True when saved, false when the user closed the save dialog.
export async function save_result_file(file: Blob, format: SavedFileFormat): Promise<boolean> {
  let answer: unknown;
  try {
    answer = await native_invoke()("native_save_file", { format, bytes: await base64_of(file) });
  } catch (failure) {
    // The native core's own text says what went wrong with this file or place.
    throw new Error(typeof failure === "string" ? failure : TEXT_SAVE_FAILED);
  }
  if (typeof answer !== "boolean") throw new Error(TEXT_SAVE_UNCLEAR);
  return answer;
}

export async function save_export_volume(volume: Blob, part: number): Promise<boolean> {
  if (
    !Number.isInteger(part) ||
    part < 1 ||
    part > LARGEST_VOLUME_PART ||
    volume.size < 1 ||
    volume.size > LARGEST_VOLUME_BYTES
  ) {
    throw new Error(TEXT_VOLUME_INVALID);
  }
  let answer: unknown;
  try {
    answer = await native_invoke()("native_save_file", {
      format: "json",
      part,
      bytes: await base64_of(volume),
    });
  } catch {
    throw new Error(TEXT_VOLUME_UNCONFIRMED);
  }
  if (typeof answer !== "boolean") throw new Error(TEXT_VOLUME_UNCONFIRMED);
  return answer;
}
