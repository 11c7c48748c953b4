// Every service path the interface calls has a route in the fake service, so no road of the
// interface meets "接口不存在" in a test.
import assert from "node:assert/strict";
import test from "node:test";
import { find_route } from "./areas/index.js";
import { interface_requests } from "./interface_paths.js";

test("the fake service routes every request the interface makes", () => {
  const requests = interface_requests();
  // The reading itself must find the interface's calls, or the check below would pass on nothing.
  for (const known of ["GET /api/me", "POST /api/tasks", "GET /api/task", "GET /api/prompt-r1/workflow"]) {
    assert.ok(requests.has(known), `the interface's calls were not read: ${known} missing`);
  }
  const unrouted = [...requests]
    .filter(([key]) => !find_route(...key.split(" ")))
    .map(([key, files]) => `${key} (${[...new Set(files)].join(", ")})`);
  assert.deepEqual(unrouted, []);
});
