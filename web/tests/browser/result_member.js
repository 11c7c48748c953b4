// A member whose account holds results of the spoken-script tool, signed in to the built page.
import { ACCEPTED_CONSENT, script_task, SCRIPT_TOOL } from "./support.js";

/** Signs in, in `suite` (a `built_page_suite`), a member of one business profile whose account holds
 *  the spoken-script tasks `results` ({ id, result }, made for that profile); gives the page, on the
 *  member's home. */
export async function signed_in_with_results(
  suite,
  results,
  context_options = { viewport: { width: 1180, height: 800 } },
) {
  const id = await suite.set_account({});
  await suite.set_account({
    consent: ACCEPTED_CONSENT,
    expires: Date.now() + 30 * 86_400_000,
    tasks: results.map((result) => script_task({ ...result, profile_id: `profile-${id}` })),
    me: {
      modules: [SCRIPT_TOOL],
      profiles: [
        { id: `profile-${id}`, name: "老街花店", data: { industry: "花店", city: "成都", priceRange: "100元" } },
      ],
    },
  });
  return suite.signed_in(context_options);
}
