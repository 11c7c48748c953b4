import { useSyncExternalStore } from "react";

// The place of the user inside the one page is the address's pathname. One store for the page,
// so every component that reads the path sees the same value.
let current_path = typeof window === "undefined" ? "/" : window.location.pathname;
const listeners = new Set<() => void>();

function publish(path: string) {
  current_path = path;
  for (const listener of listeners) listener();
}

if (typeof window !== "undefined") {
  window.addEventListener("popstate", () => publish(window.location.pathname));
}

export function current_route_path(): string {
  return current_path;
}

export function navigate(path: string, replace = false): void {
  if (path === window.location.pathname) return;
  // On Android the system back key must leave the application's history untouched.
  if (replace || /android/i.test(navigator.userAgent)) {
    window.history.replaceState({}, "", path);
  } else {
    window.history.pushState({}, "", path);
  }
  publish(path);
}

function subscribe_route_path(listener: () => void) {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** The current path, re-rendering on every change. */
export function usePath(): string {
  return useSyncExternalStore(subscribe_route_path, current_route_path);
}
