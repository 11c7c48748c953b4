// The page calls the request-cost benchmark and its profile make: `native_request` through the real
// command bridge, alternately on the two paths the shell polls. With REQUEST_COST_BRIDGE_ONLY=1 they
// are `native_app_version` instead, answered on the main thread at once: the bridge's own share of a
// request, without the gate, the Secret Service and the network.

export const polledPaths = ["/api/me", "/api/tasks"];
const batch = 100; // calls per page script, each well within the driver's script limit
const bridgeOnly = process.env.REQUEST_COST_BRIDGE_ONLY === "1";

/** `count` page calls one after another; throws unless every one is answered (200 for a request). */
export async function pageCalls(app, count) {
  for (let done = 0; done < count; done += batch) {
    const failures = await app.executeAsync(
      async (paths, count, bridgeOnly, finish) => {
        const failed = [];
        for (let i = 0; i < count; i += 1) {
          try {
            if (bridgeOnly) {
              const version =
                await window.__CORVALA__.core.invoke("native_app_version");
              if (typeof version !== "string") failed.push("no version");
              continue;
            }
            const answer = await window.__CORVALA__.core.invoke(
              "native_request",
              {
                path: paths[i % paths.length],
                method: "GET",
              },
            );
            if (answer?.status !== 200) failed.push(`status ${answer?.status}`);
          } catch (failure) {
            failed.push(String(failure));
          }
        }
        finish(failed);
      },
      polledPaths,
      Math.min(batch, count - done),
      bridgeOnly,
    );
    if (failures.length > 0)
      throw new Error(`page calls failed: ${failures.slice(0, 3).join("; ")}`);
  }
}
