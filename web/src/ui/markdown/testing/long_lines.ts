import { MOST_BLOCK_CHARS } from "../../limits";

/** Lines made by `make` from their index, joined by line ends: enough for a block of `share` times
 *  the most one step reads (a fifth more unless told). */
export function lines(make: (index: number) => string, share = 1.2): string {
  const made: string[] = [];
  for (let length = 0; length < share * MOST_BLOCK_CHARS; length += made[made.length - 1].length + 1) {
    made.push(make(made.length));
  }
  return made.join("\n");
}
