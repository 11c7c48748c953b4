// The guided workflow's building blocks: catalogues, field metadata, controls and the capability
// input form. Screens import from here.
export * from "./catalogue/business_profile";
export * from "./catalogue/capabilities";
export * from "./catalogue/direct_tool_fields";
export * from "./fields/metadata";
export * from "./fields/values";
export { StepFieldControl } from "./fields/StepFieldControl";
export { SourceMaterialInput } from "./fields/SourceMaterialInput";
export { MetricsInput } from "./fields/MetricsInput";
export { MatrixAccountsInput } from "./fields/MatrixAccountsInput";
export { ChoiceControl } from "./controls/ChoiceControl";
export { ProfileFieldControl } from "./controls/ProfileFieldControl";
export * from "./form/value_rules";
export * from "./form/task_body";
export { CapabilityInputForm, type CapabilityInputFormProps } from "./form/CapabilityInputForm";
