// What a user does and sees on the page of the real application, through the driver: type into a
// field, press a button, wait for a text to appear.

import { By, until } from "selenium-webdriver";

const defaultWait = 10_000;

/** Types `text` into the element that `css` finds, as key presses. */
export async function type(app, css, text) {
  const element = await app.call(app.driver.wait(until.elementLocated(By.css(css)), defaultWait), `finding ${css}`);
  await app.call(element.sendKeys(text), `typing into ${css}`);
}

/** Clicks the button whose visible text is exactly `text`. */
export async function press(app, text) {
  const button = await app.call(
    app.driver.wait(
      until.elementLocated(By.xpath(`//button[normalize-space(.)=${JSON.stringify(text)}]`)),
      defaultWait,
    ),
    `finding the button ${text}`,
  );
  await app.call(button.click(), `pressing ${text}`);
}

/** Waits until an element that `css` finds is on the page, and answers its visible text. */
export async function waitForElement(app, css, ms = defaultWait) {
  const element = await app.call(
    app.driver.wait(until.elementLocated(By.css(css)), ms),
    `waiting for ${css}`,
    ms + 1_000,
  );
  return app.call(element.getText(), `reading ${css}`);
}

/** The texts of the page's first-level headings, once there is one. */
export async function headings(app, ms = defaultWait) {
  await waitForElement(app, "h1", ms);
  return app.execute(() => [...document.querySelectorAll("h1")].map((heading) => heading.innerText));
}

/** Waits until an element that `xpath` finds is on the page; when none comes, the failure says
 *  what the page showed instead. */
export async function waitForXpath(app, xpath, ms = defaultWait) {
  try {
    await app.call(app.driver.wait(until.elementLocated(By.xpath(xpath)), ms), `waiting for ${xpath}`, ms + 1_000);
  } catch (error) {
    const shown = await app.execute(() => document.body.innerText.slice(0, 400)).catch(() => "(unreadable)");
    throw new Error(`${error.message}\nthe page showed: ${JSON.stringify(shown)}`, { cause: error });
  }
}

/** Waits until a first-level heading reads `text`. */
export function waitForHeading(app, text, ms = defaultWait) {
  return waitForXpath(app, `//h1[normalize-space(.)=${JSON.stringify(text)}]`, ms);
}

/** Moves the interface to one of its routes, as its own links do (no page load). */
export function openRoute(app, route) {
  return app.execute((route) => {
    history.pushState(null, "", route);
    dispatchEvent(new PopStateEvent("popstate"));
  }, route);
}
