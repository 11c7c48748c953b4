import { useEffect, useState, type ReactElement } from "react";
import type { RequestFunction } from "../native/request_client";
import type { AiConsentRecord } from "../privacy/request_guards";
import { AccountDeletionSubPage } from "./AccountDeletionSubPage";
import { AiConsentPage } from "./AiConsentPage";
import { ai_status_line } from "./ai_consent_status";
import { PhoneSecurityPanel } from "./PhoneSecurityPanel";
import { SecurityOverview, type SecuritySubPage } from "./SecurityOverview";

export interface AccountSecurityProps {
  /** The fourth path segment: "", "phone", "ai", "data" or "deletion"; anything else is the overview. */
  page: string;
  name: string;
  request: RequestFunction;
  aiConsent: AiConsentRecord | undefined;
  aiPaused: boolean;
  onAiChanged: () => void;
  onOpen: (page: SecuritySubPage) => void;
  onBack: () => void;
  /** The application root's deletion handler; only inside the installed application. */
  onDeletion?: (password: string) => Promise<unknown>;
  onReceipt: () => void;
  allowRecovery: boolean;
  dataContent: ReactElement;
}

/** Account security: the overview and its sub-pages, chosen by the path. The element is made
 *  anew for another account, so nothing read here crosses accounts. */
export function AccountSecurityPage(props: AccountSecurityProps) {
  const { page, request, onOpen } = props;
  const [loginPhone, setLoginPhone] = useState<string | undefined>(undefined);
  const [phoneBusy, setPhoneBusy] = useState(false);

  useEffect(() => {
    let live = true;
    request("/account/phone").then(
      (reply) => {
        const masked = (reply as { maskedPhone?: unknown } | null)?.maskedPhone;
        if (live) setLoginPhone(typeof masked === "string" ? masked : "");
      },
      () => {
        // The phone sub-page reads again and shows its own error; the overview just says none.
        if (live) setLoginPhone("");
      },
    );
    return () => {
      live = false;
    };
  }, [request]);

  const overview = () => onOpen("");

  if (page === "phone" && props.allowRecovery) {
    return (
      <section className="lifecycle-page">
        <button type="button" className="back" disabled={phoneBusy} onClick={overview}>
          ← 返回账号与安全
        </button>
        <PhoneSecurityPanel request={request} onBusy={setPhoneBusy} />
      </section>
    );
  }
  if (page === "ai") {
    return <AiConsentPage paused={props.aiPaused} request={request} onChanged={props.onAiChanged} onBack={overview} />;
  }
  if (page === "data") return props.dataContent;
  if (page === "deletion") {
    return (
      <AccountDeletionSubPage
        request={request}
        maskedPhone={loginPhone}
        name={props.name}
        onDeletion={props.onDeletion}
        onReceipt={props.onReceipt}
        onOverview={overview}
        onData={() => onOpen("data")}
      />
    );
  }
  return (
    <SecurityOverview
      name={props.name}
      loginPhone={loginPhone}
      aiStatus={ai_status_line(props.aiConsent, props.aiPaused)}
      onOpen={onOpen}
      onBack={props.onBack}
      allowRecovery={props.allowRecovery}
    />
  );
}
