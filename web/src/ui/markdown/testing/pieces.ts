// A text as the cutter cuts it, for the tests: its pieces as strings.
import { PIECE_CHARS } from "../../limits";
import { markdown_piece_bounds } from "../piece_cutter";

/** The text cut into consecutive pieces of at least `least` characters (the last may be shorter);
 *  joined, they give the text back unchanged. */
export function markdown_pieces(text: string, least = PIECE_CHARS): string[] {
  const bounds = markdown_piece_bounds(text, least);
  return bounds.slice(1).map((end, index) => text.slice(bounds[index], end));
}
