// The two objects the native host's user script defines on every page it shows. This is the
// only place the interface names them.
export const HOST_PAGE_OBJECT = "__CORVALA_INTERNALS__";
export const HOST_API_OBJECT = "__CORVALA__";

type HostWindow = Window & Record<string, unknown>;

function host_window(): HostWindow | undefined {
  return typeof window === "undefined" ? undefined : (window as unknown as HostWindow);
}

export function host_page_object_present(): boolean {
  const page = host_window();
  return page !== undefined && page[HOST_PAGE_OBJECT] != null;
}

// The API object's command-invoke function, read afresh on every call, or undefined.
export function host_invoke_function(): unknown {
  const api = host_window()?.[HOST_API_OBJECT] as { core?: { invoke?: unknown } } | undefined;
  return api?.core?.invoke;
}
