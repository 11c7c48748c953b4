// What a test's code prints on console.error and console.warn: React's warnings (an update outside
// act, a missing key, ...) and the page's own reports of failures. A test fails on any such line it
// did not expect, so a warning cannot pass unread; a test that provokes one says so first
// (`expect_printed_error`).

type Channel = "error" | "warn";
type Expectation = { pattern: RegExp; met: boolean };

const unexpected: string[] = [];
let expectations: Expectation[] = [];
const guards = new Map<Channel, (...args: unknown[]) => void>();

const shown = (value: unknown): string => {
  if (typeof value === "object" && value !== null && !(value instanceof Error)) {
    try {
      return JSON.stringify(value);
    } catch {
      // A value that refers to itself is shown as String shows it.
    }
  }
  return String(value);
};

/** The line the console would print: its first argument's `%s`-style places filled from the rest. */
function printed_text(args: unknown[]): string {
  const [first, ...rest] = args;
  if (typeof first !== "string") return args.map(shown).join(" ");
  const filled = first.replace(/%[sdifoOc]/g, (place) => {
    if (rest.length === 0) return place;
    const value = rest.shift();
    return place === "%c" ? "" : shown(value);
  });
  return [filled, ...rest.map(shown)].join(" ");
}

/** Puts the guard in front of console.error and console.warn; what it lets through is still printed. */
export function guard_printed(): void {
  for (const channel of ["error", "warn"] as const) {
    const print = console[channel].bind(console);
    const guard = (...args: unknown[]) => {
      const text = printed_text(args);
      const met = channel === "error" ? expectations.filter(({ pattern }) => pattern.test(text)) : [];
      for (const expectation of met) expectation.met = true;
      if (met.length > 0) return;
      unexpected.push(`console.${channel}: ${text.split("\n", 1)[0]}`);
      print(...args);
    };
    guards.set(channel, guard);
    console[channel] = guard;
  }
}

/**
 * This test provokes errors on console.error that match `pattern` (React reports each error a
 * boundary catches): they are taken without being printed, and the test fails if none came.
 */
export function expect_printed_error(pattern: RegExp): void {
  expectations.push({ pattern, met: false });
}

/** Ends a test (or a file, for what came after its last test): throws what was printed unexpected. */
export function check_printed(): void {
  const faults = unexpected.splice(0);
  for (const { pattern, met } of expectations) if (!met) faults.push(`no error printed that matches ${pattern}`);
  expectations = [];
  for (const [channel, guard] of guards) {
    // A stand-in would let every warning pass unread: a test says what it expects instead.
    if (console[channel] === guard) continue;
    faults.push(`console.${channel} was replaced; use expect_printed_error`);
    console[channel] = guard;
  }
  if (faults.length > 0) throw new Error(`What the test printed is not what it expects:\n${faults.join("\n")}`);
}
