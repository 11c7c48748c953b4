// The process that runs the page, read from /proc: its resident memory and its CPU ticks (10 ms
// each).

import { pageBytes, processTree } from "./idle/processes.mjs";

const figures = (stat) => ({
  rssMiB: (stat.rssPages * pageBytes) / 1048576,
  ticks: stat.ticks,
});

/** The WebKit web process under the application `root`; nothing yet while there is none. */
export function webKitPageProcess(root) {
  const [stat] = [...processTree(root).values()].filter((entry) =>
    entry.name.startsWith("WebKitWebProces"),
  );
  return stat ? figures(stat) : { rssMiB: 0, ticks: 0 };
}

/** The largest Chromium process under this script: the renderer that runs the page. */
export function chromiumPageProcess() {
  const [, stat] = [...processTree(process.pid)]
    .filter(([pid]) => pid !== process.pid)
    .reduce((largest, entry) =>
      entry[1].rssPages > largest[1].rssPages ? entry : largest,
    );
  return figures(stat);
}
