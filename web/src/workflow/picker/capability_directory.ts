// The capability directory: the compiled-in catalogue joined with its descriptions and with
// what each field asks of the member.
import { CapabilityCatalogue, CapabilityGroups } from "../catalogue/capabilities";
import { capability_fields } from "../fields/metadata";
import { CapabilityDescriptions, type CapabilityDescription } from "./capability_descriptions";

export type InputSource = "default" | "account_context" | "server" | "user";

export const AccountContextKeys: ReadonlySet<string> = new Set([
  "profile",
  "confirmedProfileFields",
  "positioning",
  "topicId",
  "selectedTopic",
  "copyVersionId",
  "selectedCopy",
  "selectedCopyVersionIds",
  "selectedCopies",
  "mode",
  "confirmedPlanDays",
  "weeklyStage",
  "dayIds",
  "totalFrequency",
  "consultantReviewNote",
]);

export function input_source(key: string, kind: string, has_default: boolean): InputSource {
  if (has_default) return "default";
  if (AccountContextKeys.has(key)) return "account_context";
  if (kind === "server") return "server";
  return "user";
}

export interface InputGuidance {
  key: string;
  label: string;
  requirement: "required" | "optional";
  source: InputSource;
}

export interface DirectoryEntry extends CapabilityDescription {
  toolId: string;
  name: string;
  inputGuidance: InputGuidance[];
  positioningRequired: boolean;
}

export const CapabilityDirectory: readonly DirectoryEntry[] = CapabilityCatalogue.flatMap((capability) => {
  const description = CapabilityDescriptions[capability.id];
  if (!description) return [];
  return [
    {
      toolId: capability.id,
      name: capability.name,
      ...description,
      inputGuidance: capability_fields(capability.id).map((field) => ({
        key: field.key,
        label: field.label,
        requirement: field.required ? "required" : "optional",
        source: input_source(field.key, field.kind, field.default !== undefined),
      })),
      positioningRequired: capability.positioning === "required",
    },
  ];
});

/** The directory entries of one group that match a search text, in directory order. */
export function directory_entries(group_id: string, query: string): DirectoryEntry[] {
  const group = CapabilityGroups.find((entry) => entry.id === group_id);
  const ids = new Set(group?.modules.flatMap((module) => module.tools) ?? []);
  const term = query.trim().toLocaleLowerCase();
  return CapabilityDirectory.filter(
    (entry) =>
      ids.has(entry.toolId) &&
      (term === "" ||
        [entry.name, entry.purpose, ...entry.triggerExamples].some((text) => text.toLocaleLowerCase().includes(term))),
  );
}

/** The result description without its leading data field name. */
export function output_shape_text(shape: string): string {
  return shape.replace(/^[A-Za-z0-9_.]+：/, "");
}
