// The conversation service calls over the request function the page is given (the shell's
// `guided_request`): each sends exactly the body it is handed and checks the reply where it
// enters; failures pass through unchanged, so callers can tell an unknown outcome.
import type { RequestFunction } from "../native/request_client";
import type { PendingExecute, StructuredAnswer } from "./conversation_storage";
import {
  read_created,
  read_detail,
  read_execute_result,
  read_summaries,
  type ConversationDetail,
  type ConversationSummary,
  type ExecuteResult,
} from "./conversation_records";

export interface CreateBody {
  profileId: string;
  platformAccountId: string;
  requestId: string;
}

export interface MessageBody {
  conversationId: string;
  text: string;
  requestId: string;
  replyToMessageId?: string;
  selectedToolId?: string;
  answer?: StructuredAnswer;
}

export interface ConversationApi {
  list(): Promise<ConversationSummary[]>;
  create(body: CreateBody): Promise<string>;
  detail(id: string): Promise<ConversationDetail>;
  message(body: MessageBody): Promise<void>;
  execute(body: PendingExecute): Promise<ExecuteResult>;
}

export function detail_path(id: string): string {
  return "/conversations/detail?id=" + encodeURIComponent(id);
}

export function conversation_api(request: RequestFunction): ConversationApi {
  return {
    list: async () => read_summaries(await request("/conversations")),
    create: async (body) => read_created(await request("/conversations", body)),
    detail: async (id) => read_detail(await request(detail_path(id))),
    message: async (body) => {
      await request("/conversations/message", body);
    },
    execute: async (body) => read_execute_result(await request("/conversations/execute", body)),
  };
}
