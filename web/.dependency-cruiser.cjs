// The interface's import layers, lowest first: `native`, `privacy`, `ui` -> `shell` -> the areas ->
// `app` (the composition root). A layer never imports a higher one; an area reaches the shell only
// through its entry (`shell/index.ts`, and `shell/testing/index.ts` in tests); an area imports
// another area only where it builds on it, listed below with the reason.

const AREAS = [
  "account",
  "entitlements",
  "workflow",
  "profile",
  "conversation",
  "tools",
  "results",
  "learning",
  "teaching",
  "staff",
  "update",
  "home",
];
const AREA = `^src/(${AREAS.join("|")})/`;
const TEST_FILE = "\\.test\\.tsx?$";

/** Area pairs where the first builds on the second: [from, to, why]. Each runs one way. */
const BUILDS_ON = [
  ["account", "update", "the account page shows the application's about and update panel"],
  ["conversation", "workflow", "a conversation runs guided workflows: their records, fields and steps"],
  ["profile", "workflow", "the business profile is edited with the workflow catalogue's profile fields"],
  ["tools", "workflow", "a direct tool's form takes its fields, and the directory its groups, from the catalogues"],
  ["tools", "results", "a tool's page shows its task's progress and result with the result pieces"],
  ["tools", "learning", "the tool pages show the member's course inbox and the learning action a tool serves"],
  ["results", "workflow", "a task's status text names the workflow's capabilities and the catalogue's tools"],
  ["results", "learning", "a result opened from the learning page returns to it"],
  ["learning", "workflow", "the course archive names tools from the tool catalogue"],
  ["teaching", "learning", "teaching edits the courses, lessons and drafts that learning reads"],
  ["teaching", "staff", "classes are formed from the management records of teachers, assistants and members"],
  ["entitlements", "workflow", "the wallet names the workflow capabilities that points pay for"],
  ["entitlements", "results", "the wallet asks for the store facts a tool needs"],
  ["staff", "entitlements", "the management desk holds the membership and stock panels and reads issued codes"],
  ["home", "conversation", "the member's home gathers the open needs of conversations"],
  ["home", "entitlements", "the member's home shows the membership quota and task balance"],
  ["home", "learning", "the member's home shows the course inbox"],
  ["home", "results", "the member's home lists recent results; the guided workflow page offers the result actions"],
  ["home", "workflow", "the member's home names capabilities and tools; the guided workflow page is mounted here"],
];

// A pair listed both ways would let two areas import each other: a circle at folder level.
for (const [from, to] of BUILDS_ON) {
  if (BUILDS_ON.some(([other_from, other_to]) => other_from === to && other_to === from)) {
    throw new Error(`BUILDS_ON lists ${from} -> ${to} both ways: move the shared piece down so one direction remains`);
  }
}

const allowed_pairs = (from) => BUILDS_ON.filter(([source]) => source === from).map(([, to]) => to);

module.exports = {
  forbidden: [
    {
      name: "no-circular",
      comment: "An import cycle, type-only imports included: move the shared piece down to the file it belongs to.",
      severity: "error",
      from: {},
      to: { circular: true },
    },
    {
      name: "low-layer-imports-upward",
      comment: "native, privacy and ui sit below the shell, the areas and the composition root.",
      severity: "error",
      from: { path: "^src/(native|privacy|ui)/" },
      to: { path: [`^src/(shell|app)/`, AREA] },
    },
    {
      name: "native-imports-upward",
      comment: "native is the lowest layer: privacy and ui build on it, not it on them.",
      severity: "error",
      from: { path: "^src/native/" },
      to: { path: "^src/(privacy|ui)/" },
    },
    {
      name: "privacy-imports-ui",
      comment: "privacy sits below ui.",
      severity: "error",
      from: { path: "^src/privacy/" },
      to: { path: "^src/ui/" },
    },
    {
      name: "shell-imports-upward",
      comment: "The shell never names an area: areas register with it from the composition root (src/app).",
      severity: "error",
      from: { path: "^src/shell/" },
      to: { path: [AREA, "^src/app/"] },
    },
    {
      name: "area-imports-app",
      comment: "The composition root (src/app) sits above every area.",
      severity: "error",
      from: { path: AREA },
      to: { path: "^src/app/" },
    },
    {
      name: "area-imports-shell-internals",
      comment: "An area reaches the shell through src/shell/index.ts only (tests also src/shell/testing/index.ts).",
      severity: "error",
      from: { path: AREA },
      to: { path: "^src/shell/", pathNot: ["^src/shell/index\\.ts$", "^src/shell/testing/index\\.ts$"] },
    },
    {
      name: "shell-testing-outside-tests",
      comment: "The shell's testing entry is for test files only.",
      severity: "error",
      from: { pathNot: [TEST_FILE, "^src/shell/testing/", "^src/test-setup(-page)?\\.ts$"] },
      to: { path: "^src/shell/testing/" },
    },
    ...AREAS.map((area) => ({
      name: `area-imports-area`,
      comment:
        "An area imports another only where it builds on it (BUILDS_ON in .dependency-cruiser.cjs); " +
        "otherwise move the shared piece down into ui/ or the shell.",
      severity: "error",
      from: { path: `^src/${area}/` },
      to: {
        path: AREA,
        pathNot: [`^src/${area}/`, ...allowed_pairs(area).map((to) => `^src/${to}/`)],
      },
    })),
    {
      name: "styles-outside-main",
      comment: "The stylesheet is loaded once, by the page's entry.",
      severity: "error",
      from: { pathNot: "^src/main\\.tsx$" },
      to: { path: "^src/styles/" },
    },
  ],
  options: {
    // Type-only imports count: a cycle through `import type` is a cycle.
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    doNotFollow: { path: "node_modules" },
    exclude: { path: "(^|/)node_modules/" },
    reporterOptions: { text: { highlightFocused: true } },
  },
};
