import "@testing-library/jest-dom/vitest";

// jsdom has no layout: scrolling an element into view has nothing to do there.
if (!Element.prototype.scrollIntoView) Element.prototype.scrollIntoView = () => {};
// Nor can the window scroll; jsdom only reports that it cannot.
window.scrollTo = () => {};
