import { RequestClient } from "../../native/request_client";
import type { ServiceRequests } from "../../shell";

/** The service as the shell meets it with `me` signed in: one JSON answer per path (given without
 *  `/api`), the consent read and `routes` besides; "not found" for any other path. */
export function signed_in_service(me: unknown, routes: Record<string, unknown> = {}): ServiceRequests {
  const answers: Record<string, unknown> = {
    "/status": { authenticated: true },
    "/me": me,
    "/ai-consent": {},
    ...routes,
  };
  const client = RequestClient({
    fetchImpl: async (url: string) => {
      const path = url.replace(/^\/api/, "");
      const found = Object.hasOwn(answers, path);
      return new Response(JSON.stringify(found ? answers[path] : { error: "not found" }), {
        status: found ? 200 : 404,
        headers: { "Content-Type": "application/json" },
      });
    },
  });
  return { service_request: client, long_service_request: client };
}
