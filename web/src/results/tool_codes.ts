// The tools that result pages name in their own logic (next steps, carried-over text, prefills),
// each code written once.
export const ToolCode = {
  trialScript: "T02",
  benchmarkBreakdown: "P04",
  copyCompliance: "P06",
  topicLibrary: "P07",
  videoScript: "P08",
  shotList: "P09",
  dataReview: "P11",
  appeal: "P15",
  firstVideo: "P16",
  phoneEditing: "P18",
  weeklyBatch: "P19",
} as const;
