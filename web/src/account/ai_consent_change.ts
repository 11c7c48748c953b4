// Which body a consent change sends: the same one again while it answers the same question, so a
// repeated attempt carries the same request identifier and the service applies it once.

export type ConsentAction = "accept" | "withdraw";

export interface ConsentChange {
  action: ConsentAction;
  version: string;
  requestId: string;
}

export function next_consent_change(
  pending: ConsentChange | null,
  action: ConsentAction,
  version: string,
  new_id: () => string = () => crypto.randomUUID(),
): ConsentChange {
  if (pending && pending.action === action && pending.version === version) return pending;
  return { action, version, requestId: new_id() };
}
