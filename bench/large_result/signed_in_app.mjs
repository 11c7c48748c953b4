// The real application with the member signed in (../signed_in_app.mjs) whose one task is the
// case's.

import { forEachSignedIn as forEachMember } from "../signed_in_app.mjs";

/** For each of `cases`: the application started, a member signed in whose only task is
 *  `taskOf(case)`, then `run(app, service, case)`; `options` as ../signed_in_app.mjs takes them. */
export const forEachSignedIn = (appPath, cases, taskOf, run, options) =>
  forEachMember(
    appPath,
    cases,
    (bench, profileId) => [{ ...taskOf(bench), profile_id: profileId }],
    run,
    options,
  );
