// A host shell's back request; an open pop-up claims it in the capture phase by cancelling it.
export const BACK_EVENT = "selvane-back";
