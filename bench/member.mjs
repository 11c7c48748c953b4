// The member the page benches sign in as (the fake service's demo account): current consent, the
// script tool, and a complete store profile.

import { update_account } from "../tests/service/service_state.js";
import { ACCEPTED_CONSENT, SCRIPT_TOOL } from "../web/tests/browser/support.js";

/** Makes the demo account of the service `state` that member, holding `tasksOf(profileId)`. */
export function setUpMember(state, tasksOf) {
  const account = update_account(state, undefined, {});
  const profileId = `profile-${account.id}`;
  update_account(state, undefined, {
    consent: ACCEPTED_CONSENT,
    expires: Date.now() + 30 * 86_400_000,
    tasks: tasksOf(profileId),
    me: {
      modules: [SCRIPT_TOOL],
      profiles: [
        {
          id: profileId,
          name: "老街花店",
          data: { industry: "花店", city: "成都", priceRange: "100元" },
        },
      ],
    },
  });
}

/** How many reads of `pathname` reached the service. */
export const readsOf = (service, pathname) =>
  service.requests.filter((request) => request.pathname === pathname).length;
