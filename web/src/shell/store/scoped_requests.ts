import type { ClientRequestFunction, ExportFormat } from "../../native/request_client";

/** The request functions of one signed-in shell. */
export interface ShellRequests {
  shell_request: ClientRequestFunction;
  long_shell_request: ClientRequestFunction;
  guided_request: ClientRequestFunction;
}

const TEXT_REPLY_DROPPED = "账号已变更，本次结果不再显示。";

/** The failure a call ends with when its reply no longer belongs to who asked: the account
 *  changed or the shell was removed while it was on its way. Nothing of it is shown. */
export class ReplyDropped extends Error {
  constructor() {
    super(TEXT_REPLY_DROPPED);
    this.name = "ReplyDropped";
  }
}

export function is_reply_dropped(failure: unknown): failure is ReplyDropped {
  return failure instanceof ReplyDropped;
}

/** Who asks: `owner()` names the asker when the call starts (the account id and the shell);
 *  `owns(asker)` tells, when the reply arrives, whether it still belongs to the shell's state. */
export interface ReplyOwner {
  owner: () => string;
  owns: (asker: string) => boolean;
}

function settle_for<T>(asker: string, owner: ReplyOwner, call: () => Promise<T>): Promise<T> {
  const kept = () => {
    if (!owner.owns(asker)) throw new ReplyDropped();
  };
  return call().then(
    (reply) => {
      kept();
      return reply;
    },
    (failure: unknown) => {
      kept();
      throw failure;
    },
  );
}

/** `request` with each of its calls, downloads included, made through `around`. */
export function around_each_call(
  request: ClientRequestFunction,
  around: <T>(call: () => Promise<T>) => Promise<T>,
): ClientRequestFunction {
  const call = (path: string, body?: unknown) =>
    around(() => (body === undefined ? request(path) : request(path, body)));
  const download = (id: string, format: ExportFormat) => around(() => request.download(id, format));
  return Object.assign(call as ClientRequestFunction, { download });
}

function scoped(request: ClientRequestFunction, owner: ReplyOwner): ClientRequestFunction {
  return around_each_call(request, (call) => settle_for(owner.owner(), owner, call));
}

/** The shell's request functions as views get them: every reply, success or failure, is dropped
 *  unless it still belongs to the account and the shell that asked. */
export function scope_requests(requests: ShellRequests, owner: ReplyOwner): ShellRequests {
  return {
    shell_request: scoped(requests.shell_request, owner),
    long_shell_request: scoped(requests.long_shell_request, owner),
    guided_request: scoped(requests.guided_request, owner),
  };
}
