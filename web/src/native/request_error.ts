// The one error shape of service calls: the message is for the user; `retryable` says repeating
// is safe; `outcomeUnknown` says a call with a body may have been carried out.
export class RequestError extends Error {
  status?: number;
  code?: string;
  details?: unknown;
  retryable: boolean;
  outcomeUnknown: boolean;

  constructor(
    message: string,
    fields: {
      status?: number;
      code?: string;
      details?: unknown;
      retryable: boolean;
      outcomeUnknown: boolean;
    },
  ) {
    super(message);
    this.name = "RequestError";
    if (fields.status !== undefined) this.status = fields.status;
    if (fields.code !== undefined) this.code = fields.code;
    if (fields.details !== undefined) this.details = fields.details;
    this.retryable = fields.retryable;
    this.outcomeUnknown = fields.outcomeUnknown;
  }
}

// A refusal made in the page: nothing was sent, so the outcome is known.
export function refused_unsent(message: string, code: string): RequestError {
  return new RequestError(message, { code, retryable: false, outcomeUnknown: false });
}

export function is_outcome_unknown(error: unknown): boolean {
  return typeof error === "object" && error !== null && (error as { outcomeUnknown?: unknown }).outcomeUnknown === true;
}

export function error_message(error: unknown, fallback = "操作暂未完成，请稍后重试。"): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

export function path_before_query(path: string): string {
  const mark = path.indexOf("?");
  return mark === -1 ? path : path.slice(0, mark);
}
