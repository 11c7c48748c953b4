// The reader's list of edits to its events, in place of micromark's: that one rebuilds the whole
// list of events on every batch of edits, and the reader makes a batch each time a block quote or a
// list item closes, so a text's reading grew with the square of its containers. This one rebuilds
// only the events from the first edit on, which is the text's tail in every such batch.
import type { Event } from "micromark-util-types";

/** Remove `remove` events at `at`, and put `add` there. */
type Change = [at: number, remove: number, add: Event[]];

export class EditMap {
  private readonly index = new Map<number, Change>();
  private readonly map: Change[] = [];

  /** An edit at `at`: `add` goes after what earlier edits there added. */
  add(at: number, remove: number, add: Event[]): void {
    this.record(at, remove, add, false);
  }

  /** An edit at `at`: `add` goes before what earlier edits there added. */
  addBefore(at: number, remove: number, add: Event[]): void {
    this.record(at, remove, add, true);
  }

  /** Applies the edits to `events`; an edit whose removal reaches into the next one's place ends
   *  there. */
  consume(events: Event[]): void {
    if (this.map.length === 0) return;
    this.map.sort((one, other) => one[0] - other[0]);
    const from = this.map[0][0];
    const tail = events.slice(from);
    events.length = from;
    let at = from;
    for (const [index, remove, add] of this.map) {
      for (; at < index; at += 1) events.push(tail[at - from]);
      for (const event of add) events.push(event);
      at = Math.max(at, index + remove);
    }
    for (; at - from < tail.length; at += 1) events.push(tail[at - from]);
    this.map.length = 0;
    this.index.clear();
  }

  private record(at: number, remove: number, add: Event[], before: boolean): void {
    if (remove === 0 && add.length === 0) return;
    const existing = this.index.get(at);
    if (!existing) {
      const change: Change = [at, remove, add];
      this.map.push(change);
      this.index.set(at, change);
      return;
    }
    existing[1] += remove;
    existing[2] = before ? [...add, ...existing[2]] : [...existing[2], ...add];
  }
}
