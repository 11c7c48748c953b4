// Whether the workspace shows the view of a pressed menu entry: the entry is current, some place of
// the workspace holds text (read through `text`: "innerText" or, forcing no layout, "textContent"),
// and no "正在读取" status is left in it. Put into the page once after sign-in, so that every bench
// timing a press judges "shown" alike.
export function installWorkspaceShows(app) {
  return app.execute(() => {
    window.__workspaceShows = (entry, text) => {
      const workspace = document.querySelector(".app-shell main.workspace");
      if (!workspace || entry.getAttribute("aria-current") !== "page")
        return false;
      const places = [...workspace.children].filter(
        (child) =>
          !child.hidden &&
          (child.matches("section.cv-view-frame") ||
            (child.matches("div") && !child.className)),
      );
      const loading = [...workspace.querySelectorAll('[role="status"]')].some(
        (status) => status.textContent.startsWith("正在读取"),
      );
      return !loading && places.some((place) => place[text].trim() !== "");
    };
  });
}
