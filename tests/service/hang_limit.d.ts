/** How long any wait of a test may take before the test counts as hung (`hang_limit.js`). */
export declare const HANG_LIMIT_MS: number;
