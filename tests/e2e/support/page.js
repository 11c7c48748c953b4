// What a user does and sees on the page of the real application, through the driver: type into a
// field, press a button, wait for a text to appear.

import { By, Key, WebElementCondition } from "selenium-webdriver";
import { HANG_LIMIT_MS } from "../../service/hang_limit.js";

// Every wait ends on what it waits for; the limit only ends a hung test.
const defaultWait = HANG_LIMIT_MS;

/** The first element `locator` finds, for `driver.wait`. The driver reports an element as stale
 *  while finding it when the page draws it again meanwhile; that is "not yet", as finding none is. */
function located(locator) {
  return new WebElementCondition(`for an element located ${locator}`, async (driver) => {
    try {
      const [first] = await driver.findElements(locator);
      return first ?? null;
    } catch (error) {
      if (error.name === "StaleElementReferenceError") return null;
      throw error;
    }
  });
}

/** Types `text` into the element that `css` finds, as key presses. */
export async function type(app, css, text) {
  const element = await app.call(app.driver.wait(located(By.css(css)), defaultWait), `finding ${css}`);
  await app.call(element.sendKeys(text), `typing into ${css}`);
}

/** Clicks the button whose visible text is exactly `text`. */
export async function press(app, text) {
  const button = await app.call(
    app.driver.wait(located(By.xpath(`//button[normalize-space(.)=${JSON.stringify(text)}]`)), defaultWait),
    `finding the button ${text}`,
  );
  await app.call(button.click(), `pressing ${text}`);
}

/** Waits until an element that `css` finds is on the page, and answers its visible text. */
export async function waitForElement(app, css, ms = defaultWait) {
  const element = await app.call(app.driver.wait(located(By.css(css)), ms), `waiting for ${css}`, ms + 1_000);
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
    await app.call(app.driver.wait(located(By.xpath(xpath)), ms), `waiting for ${xpath}`, ms + 1_000);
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

/** Clicks the element that `xpath` finds, once it is on the page. A page that draws the element
 *  again between finding and clicking (a reply arriving) is given the click on the new one. */
export async function clickXpath(app, xpath, ms = defaultWait) {
  for (let attempt = 1; ; attempt++) {
    await waitForXpath(app, xpath, ms);
    try {
      const element = await app.call(app.driver.findElement(By.xpath(xpath)), `finding ${xpath}`);
      await app.call(element.click(), `clicking ${xpath}`);
      return;
    } catch (error) {
      if (error.name !== "StaleElementReferenceError" || attempt === 3) throw error;
    }
  }
}

/** An XPath text literal (XPath 1.0 has no escapes; the texts here hold no double quote). */
export const xpathText = (text) => JSON.stringify(text);

/** XPath of the `tag` field named `label` inside `scope` (an XPath, or the whole page): by its
 *  aria-label, or by the label that holds it or points at it. */
export function labelledField(label, { scope = "", tag = "input" } = {}) {
  const name = xpathText(label);
  const holder = `${scope}//label[contains(normalize-space(.),${name})]`;
  return `${scope}//${tag}[@aria-label=${name}] | ${holder}//${tag} | ${scope}//${tag}[@id=${holder}/@for]`;
}

/** Replaces the value of the field that `xpath` finds with `text`, typed as key presses, once the
 *  field takes keys: a field drawn disabled (its saved draft still being read) is waited for. */
export async function typeInto(app, xpath, text) {
  const enabled = `(${xpath})[not(@disabled)]`;
  await waitForXpath(app, enabled);
  const element = await app.call(app.driver.findElement(By.xpath(enabled)), `finding ${xpath}`);
  await app.call(element.sendKeys(Key.END, ...Array(40).fill(Key.BACK_SPACE), text), `typing into ${xpath}`);
}
