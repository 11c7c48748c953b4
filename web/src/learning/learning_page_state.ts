// The learning page's own state, kept by the shell for the signed-in account so that it survives
// switching views: the selected enrolment, the open note editor with its focus counter, and
// three one-shot scroll targets.
import { useCallback } from "react";
import { useAccountScopedState, useNavigate } from "../shell";

export interface LearningPageState {
  selectedEnrollment: string;
  /** The lesson whose note editor is open. */
  openLesson: string | null;
  /** Raised each time the note editor is asked to take the focus. */
  focusCount: number;
  actionTarget: string | null;
  headingRequest: boolean;
  elementTarget: string | null;
}

export const LEARNING_PAGE_KEY = "learning.page";
export const LEARNING_PATH = "/learning";

export const INITIAL_PAGE_STATE: LearningPageState = {
  selectedEnrollment: "",
  openLesson: null,
  focusCount: 0,
  actionTarget: null,
  headingRequest: false,
  elementTarget: null,
};

export type PageChange = (change: (state: LearningPageState) => LearningPageState) => void;

export function useLearningPageState(): [LearningPageState, PageChange] {
  return useAccountScopedState<LearningPageState>(LEARNING_PAGE_KEY, INITIAL_PAGE_STATE);
}

/** Selects an enrolment; the note editor of another enrolment closes. */
export function selectEnrollment(state: LearningPageState, enrollmentId: string): LearningPageState {
  return { ...state, selectedEnrollment: enrollmentId, openLesson: null };
}

export function openNoteEditor(state: LearningPageState, enrollmentId: string, lessonId: string): LearningPageState {
  return { ...state, selectedEnrollment: enrollmentId, openLesson: lessonId, focusCount: state.focusCount + 1 };
}

/** Where another page opens the learning page: an element (course messages) or an action's row
 *  (the tool page's action block). */
export type LearningTarget = Pick<LearningPageState, "elementTarget"> | Pick<LearningPageState, "actionTarget">;

/** Selects the enrolment (the first one when empty), sets the target and shows the page, which
 *  scrolls to the target once it is there. */
export function useOpenLearning(): (enrollmentId: string, target: LearningTarget) => void {
  const [, change] = useLearningPageState();
  const navigate = useNavigate();
  return useCallback(
    (enrollmentId, target) => {
      change((state) => ({ ...state, selectedEnrollment: enrollmentId, ...target }));
      navigate(LEARNING_PATH);
    },
    [change, navigate],
  );
}
