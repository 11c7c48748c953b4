// The fake service where the test build looks for the service: HTTPS on a free loopback port, with
// the certificates of the build's test CA. The application reads the port from its environment
// (CORVALA_TEST_SERVICE_PORT); applications started while the service runs are given it.
//
//   const service = await startService();     // requests, state, script(), reset(), wait_for_request(),
//                                             // received(method, path, { count, answered })
//   ...
//   await service.close();

import path from "node:path";
import { start_fake_service } from "../../service/server.js";
import { appBinary } from "./app.js";

/** The service address compiled into the application, as it sends it in the Origin header. */
export const serviceOrigin = "https://api.selvane.kavrin.com";

/** The certificates the build trusts: $CORVALA_TEST_CERTS, else the build folder's test-certs. */
export const testCerts = process.env.CORVALA_TEST_CERTS ?? path.join(path.dirname(appBinary), "test-certs");

/** The environment variable through which the test build learns the fake service's port. */
export const servicePortVariable = "CORVALA_TEST_SERVICE_PORT";

/** Options go to the fake service (`keepAliveMs`). */
export async function startService(options = {}) {
  const service = await start_fake_service({ protocol: "https", host: "127.0.0.1", certs: testCerts, ...options });
  process.env[servicePortVariable] = String(service.port);
  const close = service.close;
  service.close = () => {
    if (process.env[servicePortVariable] === String(service.port)) delete process.env[servicePortVariable];
    return close();
  };
  return service;
}

/** The requests the service received for one method and path (query excluded). */
export function received(service, method, pathname) {
  return service.requests.filter((request) => request.method === method && request.pathname === pathname);
}

/** Waits until a request that matches has reached the service and been answered; resolves with it. */
export function waitForAnswered(service, match, ms) {
  return service.wait_for_request((request) => match(request) && request.status !== undefined, ms);
}
