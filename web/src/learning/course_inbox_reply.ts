// GET /learning-inbox: the coming coaching sessions and the guidance questions, checked, and the
// read that asks for them.
import type { RequestFunction } from "../native/request_client";
import { is_record } from "../native/reply_guards";
import { count, id_text, list, MalformedReply, text, time, with_id } from "./learning_reply_fields";

export interface InboxSession {
  id: string;
  enrollment_id: string;
  course: string;
  starts: number;
  duration: number;
  status: string;
  topic: string;
}

export interface InboxGuidance {
  id: string;
  enrollment_id: string;
  followup_id: string;
  course: string;
  created: number | null;
  question: string;
}

export interface CourseInboxReply {
  sessions: InboxSession[];
  guidance: InboxGuidance[];
}

/** The reply of GET /learning-inbox; either list may be missing. */
export function readInboxReply(reply: unknown): CourseInboxReply {
  if (!is_record(reply)) throw new MalformedReply();
  return {
    sessions: list(reply.sessions, (e) =>
      with_id<InboxSession>(e, "id", (id) => ({
        id,
        enrollment_id: id_text(e.enrollment_id),
        course: text(e.course),
        starts: count(e.starts),
        duration: count(e.duration),
        status: text(e.status),
        topic: text(e.topic),
      })),
    ),
    guidance: list(reply.guidance, (e) =>
      with_id<InboxGuidance>(e, "id", (id) => ({
        id,
        enrollment_id: id_text(e.enrollment_id),
        followup_id: id_text(e.followup_id),
        course: text(e.course),
        created: time(e.created),
        question: text(e.question),
      })),
    ),
  };
}

export async function fetchInbox(request: RequestFunction): Promise<CourseInboxReply> {
  return readInboxReply(await request("/learning-inbox"));
}
