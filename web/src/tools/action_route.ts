// A tool page opened for a learning action: /tools/<toolId>/action/<actionId>.
const ACTION_ROUTE = /^\/tools\/([^/]+)\/action\/([^/]+)/;

export interface ActionRoute {
  toolId: string;
  actionId: string;
}

function decoded(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    // A malformed segment names no action; kept as typed, it is simply not found.
    return segment;
  }
}

export function action_path(toolId: string, actionId: string): string {
  return "/tools/" + encodeURIComponent(toolId) + "/action/" + encodeURIComponent(actionId);
}

export function read_action_route(path: string): ActionRoute | null {
  const match = ACTION_ROUTE.exec(path);
  return match ? { toolId: decoded(match[1]), actionId: decoded(match[2]) } : null;
}

/** On an action route nothing is submitted until that route's action has loaded. */
export function action_waiting(path: string, loadedPath: string): boolean {
  return read_action_route(path) !== null && loadedPath !== path;
}
