// What the service answers on each path, as the interface reads it. A path not listed here
// answers `unknown`: its caller checks the shape before use. An area lists its own paths by
// augmenting these interfaces from its folder:
//
//   declare module "../native/service_replies" {
//     interface GetReplies { "/learning": LearningSnapshot }
//   }
//
// Keys are paths without their query; GET is a call without a body, POST one with a body.

/* eslint-disable @typescript-eslint/no-empty-object-type -- filled by areas through declaration merging */
export interface GetReplies {}
export interface PostReplies {}
/* eslint-enable @typescript-eslint/no-empty-object-type */

type BasePath<P extends string> = P extends `${infer Base}?${string}` ? Base : P;

export type GetReply<P extends string> = BasePath<P> extends keyof GetReplies ? GetReplies[BasePath<P>] : unknown;
export type PostReply<P extends string> = BasePath<P> extends keyof PostReplies ? PostReplies[BasePath<P>] : unknown;
