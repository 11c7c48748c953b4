import type { ComponentType } from "react";
import { area_view } from "./area_view";

type Place = keyof (typeof import("./area_views"))["place_views"];

/** The places that have a view in `area_views.ts` (its `place_views`), each once: the type holds this
 *  list and that table to the same places. A place not listed stays an empty frame. */
const PLACES: Readonly<Record<Place, true>> = {
  "staff-home": true,
  management: true,
  account: true,
  "account-security": true,
  wallet: true,
  "membership-quota": true,
  "mode-home": true,
  conversation: true,
  "guided-workflow-r1": true,
  "guided-workflow-history": true,
  learn: true,
  "direct-tool-home": true,
  "tool-directory": true,
  "tool-form": true,
  "result-page": true,
  "history-list": true,
  teaching: true,
  staff: true,
  settings: true,
};

/** The component that fills each workspace place (see the shell's `view_mounting.ts` for the places),
 *  loaded behind the first screen. Each view gets its own error boundary. */
export const VIEW_TABLE: Readonly<Record<string, ComponentType>> = Object.fromEntries(
  (Object.keys(PLACES) as Place[]).map((place) => [place, area_view((views) => views.place_views[place])]),
);
