// Each place of place_cases.mjs in the real application (release test build): a signed-in member of
// the guided mode opens it; the watch reports when the text's beginning is on screen, when its last
// line is after a jump to the end, the page's longest stall while it opened and after (through the
// polls that follow where the place polls, else as long), where the place asks, what the view at
// the text's middle showed afterwards, and the most memory the application's processes held. Usage: node bench/deep_result/places.mjs <application test build> [limit s]

import {
  account_by_phone,
  DEMO_ACCOUNT,
} from "../../tests/service/service_state.js";
import { first_scope_of } from "../../tests/service/areas/workflow.js";
import { readsOf } from "../member.mjs";
import { forEachSignedIn } from "../signed_in_app.mjs";
import { followText } from "./follow.mjs";
import { BEGIN, END, PLACES } from "./place_cases.mjs";

const [appPath, limitText = "60"] = process.argv.slice(2);
const memberOf = (state) => account_by_phone(state, DEMO_ACCOUNT.phone);
// Where each place's records are shown, as its set-up answered.
const where = new Map();

await forEachSignedIn(
  appPath,
  PLACES,
  (place, profileId) =>
    (place.tasks?.() ?? []).map((task) => ({ ...task, profile_id: profileId })),
  async (app, service, place) => {
    const account = memberOf(service.state);
    const shown = where.get(place);
    const polled = shown.polled;
    const figures = await followText(
      app,
      app.pid,
      {
        path: shown.path,
        box: shown.box,
        begin: BEGIN,
        end: END,
        keepAtEnd: Boolean(place.keepAtEnd),
        open: shown.open,
      },
      {
        limitMs: Number(limitText) * 1000,
        polls: polled && (() => readsOf(service, polled)),
        onPoll: () => place.onPoll?.(account.tasks[0]),
        pollsToFollow: place.pollsToFollow,
        middle: place.middle && shown.box,
      },
    );
    console.log(
      JSON.stringify({
        case: place.name,
        ...figures,
        ...(place.onPoll
          ? { resultChars: account.tasks[0].result.length }
          : {}),
      }),
    );
  },
  {
    // The guided mode's member, holding the place's records.
    prepare: (state, place) => {
      const account = memberOf(state);
      account.me = { ...account.me, newTaskRoute: "prompt-r1" };
      where.set(place, place.place(state, account, first_scope_of(account)));
    },
  },
);
