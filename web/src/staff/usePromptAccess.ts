import { useEffect, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { readAccess } from "./prompt_maintenance";

export type PromptAccess = "checking" | "yes" | "no";

/** Whether the signed-in account holds the separately granted maintenance right; a failed check
 *  counts as no. */
export function usePromptAccess(request: RequestFunction): PromptAccess {
  const [access, setAccess] = useState<PromptAccess>("checking");
  useEffect(() => {
    let current = true;
    request("/prompt-maintenance/access")
      .then((reply) => {
        if (current) setAccess(readAccess(reply) ? "yes" : "no");
      })
      .catch(() => {
        if (current) setAccess("no");
      });
    return () => {
      current = false;
    };
  }, [request]);
  return access;
}
