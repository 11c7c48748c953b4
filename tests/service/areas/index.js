// Every area's routes in one table. An area module exports `routes`: keys "METHOD /api/path",
// where a segment written ":name" matches any one segment and reaches the handler as
// `params.name`. Add an area by importing its module here; nothing else changes.
import { routes as core } from "../contract.js";
import { routes as account } from "./account.js";
import { routes as staff } from "./staff.js";
import { routes as learning } from "./learning.js";
import { routes as tools } from "./tools.js";
import { routes as workflow } from "./workflow.js";
import { routes as results } from "./results.js";
import { routes as teaching } from "./teaching.js";
import { routes as conversation } from "./conversation.js";

// Teaching comes first: it adds its people and records to the
// management and learning snapshots before passing them on.
const AREAS = [core, teaching, staff, account, learning, results, workflow, tools, conversation];

function compile(key, handler) {
  const [method, path] = key.split(" ");
  const names = [];
  const source = path
    .split("/")
    .map((segment) => {
      if (!segment.startsWith(":")) return segment.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
      names.push(segment.slice(1));
      return "([^/]+)";
    })
    .join("/");
  return { method, pattern: new RegExp(`^${source}$`), names, handler, literal: names.length === 0 };
}

// Literal paths win over patterns, so "/api/tasks/history" is never read as a task id.
const compiled = AREAS.flatMap((area) => Object.entries(area).map(([key, handler]) => compile(key, handler))).sort(
  (a, b) => Number(b.literal) - Number(a.literal),
);

export function find_route(method, pathname) {
  for (const route of compiled) {
    if (route.method !== method) continue;
    const match = route.pattern.exec(pathname);
    if (!match) continue;
    const params = Object.fromEntries(route.names.map((name, i) => [name, decodeURIComponent(match[i + 1])]));
    return { handler: route.handler, params };
  }
  return undefined;
}
