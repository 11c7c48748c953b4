/** The order of the areas' runs in each shell step (signing out, going home, installing an
 *  update), whatever order the areas' operations were built in: first the unsaved work that only
 *  the member can settle (the step stops and shows it), then the question about unsent
 *  conversation text, and only then the saves, so nothing is saved for a sign-out the member then
 *  calls off. An area names its run's slot when it registers it. */
export const STEP_ORDER = [
  "unsaved-note",
  "unsaved-profile",
  "unsent-conversation",
  "lesson-drafts",
  "tool-drafts",
] as const;

export type StepSlot = (typeof STEP_ORDER)[number];
