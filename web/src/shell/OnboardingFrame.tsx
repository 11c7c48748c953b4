import type { ReactNode } from "react";
import { NoticeToast } from "../ui/notices";
import { LeaveConfirmDialog } from "./LeaveConfirmDialog";
import { PageErrorStrip } from "./PageErrorStrip";
import { useSetNotice, useShellState } from "./store";

/** The member's first-use screen: the profile area alone, no menu or navigation, but with the
 *  shell's notice and error strip, since sign-out reports its refusals and failures there. */
export function OnboardingFrame({ profileArea }: { profileArea: ReactNode }) {
  const notice = useShellState((state) => state.notice);
  const leaveQuestion = useShellState((state) => state.leaveQuestion);
  const setNotice = useSetNotice();
  return (
    <main className="corvala-shell business-profile-onboarding">
      {leaveQuestion ? <LeaveConfirmDialog {...leaveQuestion} /> : null}
      <NoticeToast notice={notice} onClose={() => setNotice("")} />
      <PageErrorStrip />
      {profileArea}
    </main>
  );
}
