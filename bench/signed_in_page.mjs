// Headless Chromium signed in as the member (member.mjs) against the fake service (HTTP).

import { DESKTOP, sign_in } from "../web/tests/browser/support.js";

/** A fresh browser context at the desktop size whose page is signed in on the member's home. */
export async function signedInPage(browser, origin) {
  const context = await browser.newContext({ viewport: DESKTOP });
  const page = await context.newPage();
  // A loaded machine may take long to show even the sign-in page.
  page.setDefaultTimeout(180_000);
  await page.goto(origin + "/login");
  await sign_in(page);
  await page.locator(".app-shell").waitFor();
  return { page, context };
}
