export const EXPORT_SECTIONS = ["account", "profiles", "tasks", "notes", "learning", "staff", "ledger", "audit"];
export const EXPORT_FORMAT = "selvane-account-export-v1";

export type ExportPage = {
  format: string;
  section: string;
  records: unknown[];
  nextCursor: string | null;
  sections?: string[];
};
export type ExportResult = { savedParts: number; complete: boolean };
export type ReadExportPage = (section: string | null, cursor: string | null) => Promise<unknown>;
export type SaveExportVolume = (volume: Blob, part: number) => Promise<boolean>;

const LARGEST_RECORDS_PER_PAGE = 50;
const LARGEST_VOLUME_BYTES = 65_536;

const TEXT_PAGE_MALFORMED = "导出数据格式无效，未保存这一分卷。";
const TEXT_VOLUME_TOO_LARGE = "本次导出分卷超过大小限制，已停止后续读取。";
const TEXT_INDEX_INCOMPLETE = "账号导出目录不完整，已停止读取。";
const TEXT_CURSOR_REPEATED = "导出进度没有前进，已停止后续读取。";

export function export_page_path(section?: string | null, cursor?: string | null): string {
  const query = new URLSearchParams();
  if (section != null) query.set("section", section);
  if (cursor != null) query.set("cursor", cursor);
  const text = query.toString();
  return text === "" ? "/account/export" : `/account/export?${text}`;
}

export function check_export_page(page: unknown, section: string): Blob {
  const candidate = page as Partial<ExportPage> | null;
  if (
    typeof candidate !== "object" ||
    candidate === null ||
    candidate.format !== EXPORT_FORMAT ||
    candidate.section !== section ||
    !Array.isArray(candidate.records) ||
    candidate.records.length > LARGEST_RECORDS_PER_PAGE ||
    !(candidate.nextCursor === null || (typeof candidate.nextCursor === "string" && candidate.nextCursor !== ""))
  ) {
    throw new Error(TEXT_PAGE_MALFORMED);
  }
  const volume = new Blob([JSON.stringify(page)], { type: "application/json" });
  if (volume.size > LARGEST_VOLUME_BYTES) throw new Error(TEXT_VOLUME_TOO_LARGE);
  return volume;
}

function lists_every_section_once(sections: unknown): sections is string[] {
  return (
    Array.isArray(sections) &&
    sections.length === EXPORT_SECTIONS.length &&
    new Set(sections).size === EXPORT_SECTIONS.length &&
    EXPORT_SECTIONS.every((name) => sections.includes(name))
  );
}

// Pages through the whole-account export and saves each page as the next numbered volume. A
// failure stops the run; the volumes saved before it stay saved.
export async function read_account_export(
  read_page: ReadExportPage,
  save_volume: SaveExportVolume,
  on_progress: (saved: number) => void,
): Promise<ExportResult> {
  const index = (await read_page(null, null)) as ExportPage;
  const index_volume = check_export_page(index, "index");
  if (!lists_every_section_once(index.sections) || index.nextCursor !== null) {
    throw new Error(TEXT_INDEX_INCOMPLETE);
  }
  let saved = 0;
  const save = async (volume: Blob) => {
    if (!(await save_volume(volume, saved + 1))) return false;
    saved += 1;
    on_progress(saved);
    return true;
  };
  if (!(await save(index_volume))) return { savedParts: saved, complete: false };

  for (const section of index.sections) {
    let cursor: string | null = null;
    do {
      const page = (await read_page(section, cursor)) as ExportPage;
      const volume = check_export_page(page, section);
      if (page.nextCursor !== null && page.nextCursor === cursor) throw new Error(TEXT_CURSOR_REPEATED);
      if (!(await save(volume))) return { savedParts: saved, complete: false };
      cursor = page.nextCursor;
    } while (cursor !== null);
  }
  return { savedParts: saved, complete: true };
}
