// How a message to a conversation is built: the record kept while its outcome is unknown, the
// bodies of the creation and of the message made from that record, and whether a new send is
// the same request again.
import type { WorkflowScope } from "../workflow/api/records";
import type { CreateBody, MessageBody } from "./conversation_api";
import { conversation_route } from "./conversation_paths";
import type { PendingConfirmation, PendingSend, StructuredAnswer } from "./conversation_storage";

export interface SendOptions {
  viewTicket?: number;
  fromConfirmation?: boolean;
  replyToMessageId?: string;
  selectedToolId?: string;
  answer?: StructuredAnswer;
  messageRequestId?: string;
  composerDraftRaw?: string;
  originPath?: string;
}

/** Where the send starts: the page shown and the scope chosen for a new conversation. */
export interface SendOrigin {
  path: string;
  scopeKey: string;
}

export function same_request(
  record: PendingSend,
  text: string,
  conversationId: string | undefined,
  options: SendOptions,
): boolean {
  return (
    record.text === text &&
    (conversationId === undefined || record.conversationId === conversationId) &&
    record.replyToMessageId === options.replyToMessageId &&
    record.selectedToolId === options.selectedToolId &&
    JSON.stringify(record.answer) === JSON.stringify(options.answer)
  );
}

/** A new send's record, with fresh request ids unless the options carry the message's own. */
export function send_record(
  text: string,
  conversationId: string | undefined,
  options: SendOptions,
  origin: SendOrigin,
): PendingSend {
  return {
    ...(conversationId ? { conversationId } : {}),
    originPath: options.originPath ?? origin.path,
    scopeKey: origin.scopeKey,
    text,
    createRequestId: crypto.randomUUID(),
    messageRequestId: options.messageRequestId ?? crypto.randomUUID(),
    ...(options.composerDraftRaw !== undefined ? { composerDraftRaw: options.composerDraftRaw } : {}),
    ...(options.replyToMessageId !== undefined ? { replyToMessageId: options.replyToMessageId } : {}),
    ...(options.selectedToolId !== undefined ? { selectedToolId: options.selectedToolId } : {}),
    ...(options.answer !== undefined ? { answer: options.answer } : {}),
  };
}

export function create_body(
  scope: Pick<WorkflowScope, "profileId" | "platformAccountId">,
  record: PendingSend,
): CreateBody {
  return { profileId: scope.profileId, platformAccountId: scope.platformAccountId, requestId: record.createRequestId };
}

export function message_body(record: PendingSend, conversationId: string): MessageBody {
  return {
    conversationId,
    text: record.text,
    requestId: record.messageRequestId,
    ...(record.replyToMessageId !== undefined ? { replyToMessageId: record.replyToMessageId } : {}),
    ...(record.selectedToolId !== undefined ? { selectedToolId: record.selectedToolId } : {}),
    ...(record.answer !== undefined ? { answer: record.answer } : {}),
  };
}

/** A plain message, neither a reply to a question nor a choice: it came from a composer. */
export function is_plain_message(record: PendingSend): boolean {
  return !record.replyToMessageId && record.answer === undefined && !record.selectedToolId;
}

/** The page a kept send is re-checked from. */
export function recheck_page(record: PendingSend): string {
  return record.originPath || (record.conversationId ? conversation_route(record.conversationId) : "/home");
}

/** The options that send a kept record again unchanged. */
export function resend_options(record: PendingSend): SendOptions {
  return {
    replyToMessageId: record.replyToMessageId,
    selectedToolId: record.selectedToolId,
    answer: record.answer,
    messageRequestId: record.messageRequestId,
    composerDraftRaw: record.composerDraftRaw,
  };
}

/** The options of the chat reply that follows a confirmation once it took effect. */
export function confirmation_reply_options(record: PendingConfirmation, viewTicket: number): SendOptions {
  return {
    replyToMessageId: record.replyToMessageId,
    answer: record.answer,
    messageRequestId: record.messageRequestId,
    fromConfirmation: true,
    viewTicket,
    originPath: conversation_route(record.conversationId),
  };
}
