// The fake service where the test build looks for the service: HTTPS on the loopback port compiled
// into the build, with the certificates of the build's test CA.
//
//   const service = await startService();     // requests, state, script(), reset(), wait_for_request()
//   ...
//   await service.close();

import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { start_fake_service } from "../../service/server.js";
import { appBinary } from "./app.js";

/** The service address compiled into the application, as it sends it in the Origin header. */
export const serviceOrigin = "https://api.selvane.kavrin.com";

/** The loopback port the build maps the service host to: its CMake cache says, else the default. */
export function servicePort() {
  const cache = path.join(path.dirname(appBinary), "CMakeCache.txt");
  const found = existsSync(cache) && /^CORVALA_TEST_SERVICE_PORT:[A-Z]+=(\d+)$/m.exec(readFileSync(cache, "utf8"));
  return found ? Number(found[1]) : 18443;
}

/** The certificates the build trusts: $CORVALA_TEST_CERTS, else the build folder's test-certs. */
export const testCerts = process.env.CORVALA_TEST_CERTS ?? path.join(path.dirname(appBinary), "test-certs");

export function startService() {
  return start_fake_service({ protocol: "https", host: "127.0.0.1", port: servicePort(), certs: testCerts });
}

/** The requests the service received for one method and path (query excluded). */
export function received(service, method, pathname) {
  return service.requests.filter((request) => request.method === method && request.pathname === pathname);
}

/** Waits until a request that matches has reached the service and been answered; resolves with it. */
export async function waitForAnswered(service, match, ms = 10_000) {
  const deadline = Date.now() + ms;
  const request = await service.wait_for_request(match, ms);
  while (request.status === undefined) {
    if (Date.now() > deadline) throw new Error("the service did not answer the request in time");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return request;
}
