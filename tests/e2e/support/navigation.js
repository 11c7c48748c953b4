// A page asked to leave for another address, and what came of it once the application had decided.
//
//   const outcome = await askToLeave(app, "https://example.org/");
//   // { href, unloading, version }: the page's address then, whether it began to unload, and the
//   // application's version answered through the bridge from there

/** Sends the page to `address`; answers once the application's decision on that navigation has
 *  reached the page. */
export function askToLeave(app, address) {
  return app.executeAsync((address, done) => {
    let unloading = false;
    addEventListener("beforeunload", () => (unloading = true), { once: true });
    location.href = address;
    // The assignment starts the navigation in a task of its own, which asks the application whether
    // the page may go. A task queued after it runs once that question is on its way; a command asked
    // from there is answered behind the application's decision, and a page let go has begun to
    // unload by then.
    setTimeout(() => {
      window.__CORVALA__.core.invoke("native_app_version", {}).then(
        (version) => done({ href: location.href, unloading, version }),
        (failure) => done({ href: location.href, unloading, failure: failure.message }),
      );
    }, 0);
  }, address);
}
