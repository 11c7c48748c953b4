import { rewrite_insufficient_points } from "../native/companion";
import { native_fetch_adapter } from "../native/native_fetch_adapter";
import { RequestClient, type ClientRequestFunction } from "../native/request_client";

export interface ServiceRequests {
  /** The request client over the native adapter (the page's fetch in a browser). */
  service_request: ClientRequestFunction;
  /** The same with the long time limit of screenshot uploads. */
  long_service_request: ClientRequestFunction;
}

const LONG_TIMEOUT_MS = 80_000;

export function make_service_requests(): ServiceRequests {
  const fetchImpl = native_fetch_adapter();
  return {
    service_request: rewrite_insufficient_points(RequestClient({ fetchImpl })),
    long_service_request: rewrite_insufficient_points(RequestClient({ fetchImpl, timeoutMs: LONG_TIMEOUT_MS })),
  };
}
