// Every size, count, deadline and budget of the Markdown reader (`markdown/`), of the windows
// that draw near the view (`window/`, `useListWindow.ts`, `plain_runs.ts`) and of a print snapshot,
// each with what it bounds and the figure behind it: measured, with where, or chosen, with why. A
// limit that follows from another is written as that one. A heading in quotes is one of
// bench/RESULTS.md. The words for a text's parts are those of `markdown/document_model.ts`.

// Reading: a text read whole or a piece at a time, in the worker, each request within a deadline.

/** A text up to this long is read whole; a longer one a piece at a time. Set by the worker's memory.
 *  Measured (bench/reading_memory, "The worker's memory for a whole reading, per million
 *  characters"): at this length a whole reading grows the worker by 0.3 to 1.0 GiB resident (at least
 *  0.16 to 0.64 GiB alive at once) and gives the page 10 to 36 MiB, against the 1 GiB the
 *  application's processes may hold together. */
export const WHOLE_CHARS = 512 * 1024;
/** How long the reader may take over one piece: a worker that misses it is replaced, and the piece
 *  is asked again of the new one (`PIECE_TRIES`). Chosen far above the 10 to 50 ms a piece is read in, so that only
 *  a reading gone wrong meets it. */
export const PIECE_DEADLINE_MS = 1_000;
/** A whole reading may take two pieces' deadlines, and a millisecond for every this many characters
 *  (up to `MOST_WHOLE_DEADLINES`). Chosen: a first view stands in meanwhile. Measured: a flat list of 20,000 nested items (509 K characters)
 *  missed its 27.4 s in the application, read in 2.9 s in Chromium ("Large results, 2026-12-15"). */
export const WHOLE_CHARS_PER_MS = 20;
/** Nor more than this many pieces' deadlines (12 s), however long the text: a text read in pieces is
 *  drawn as the same document, only later, so a reading gone slow is let go before the member waits
 *  long. Chosen: in the application, texts read whole had their last line drawn 0.1 to 2.6 s after a
 *  jump to their end, but the flat list of nested items over 27 s ("Large results, 2026-12-15"). */
export const MOST_WHOLE_DEADLINES = 12;
/** Finding a text's named references, or cutting it into pieces, may take a piece's deadline and a
 *  millisecond for every this many characters. Each walks the text once, and costs by its lines as
 *  much as by its characters. Measured: the cutter takes about 150 ms for 5 MiB in Node ("Deep and
 *  long results"); a million one-character paragraphs (3.0 M characters, 2 M lines) were opened in
 *  4.1 to 4.9 s in the application's worker, past the 4 s they had at 1,000 ("A million short
 *  paragraphs"). */
export const CUT_CHARS_PER_MS = 500;
/** A request that missed its deadline is asked again of a new worker, with twice the deadline each
 *  time, up to this many doublings (16 times). Chosen: a 200,000-character run of link definitions,
 *  read in 3.2 s at load 72 on 8 cores, meets it; so do the index steps that missed 1 s deadlines
 *  under load. */
export const MOST_LATE_DOUBLINGS = 4;
/** Each item of a text's reading (finding its names, its opening, a piece's reading, the index's
 *  step on one piece or note) is asked at most this many times in a row, its deadline doubled each
 *  time; then that item alone is given up: the names left undecoded, a text not cut drawn as its
 *  plain text, a piece drawn as its plain text, a piece or note passed over by the index (one more
 *  request, at the longest deadline). Misses are counted per item, its tries starting again once it
 *  succeeds, so misses spread over a text on a busy machine give up nothing. An item's tries take
 *  at most 31 times its first deadline: 31 s for a piece or an index step, more for the names and the
 *  opening, whose deadline grows with the text. Follows from `MOST_LATE_DOUBLINGS`. */
export const ITEM_TRIES = MOST_LATE_DOUBLINGS + 1;
/** A piece whose reading missed its deadline this many times, each longer, is drawn as the plain
 *  text it is until a reading behind the view's wants comes (`ITEM_TRIES`). Chosen: the
 *  member sees the text after three seconds at most, as Markdown once a busy machine has read it. */
export const PIECE_TRIES = 2;
/** How long a worker may take to start before every text is drawn as plain text meanwhile; the
 *  texts are read once it is ready. Chosen: generous, as a plain text reads worse. */
export const START_DEADLINE_MS = 30_000;
/** Times the worker reads its warm-up text before it takes requests, so that the engine has compiled
 *  the reader before a member's first result comes. Chosen. */
export const WARM_UP_ROUNDS = 3;
/** How long a step of the index of a text read in pieces may take, but that it takes at least one
 *  piece or note, however long that takes. Chosen: well within a piece's deadline, so a piece the
 *  view wants waits about this long behind it. */
export const INDEX_STEP_MS = 100;
/** Blocks of a whole reading sent in one message, so that the page takes each batch in a turn of
 *  its own. Chosen. */
export const BLOCKS_PER_MESSAGE = 1_000;
/** Named references decoded in one turn of the page. Chosen: a parse of well under a frame. */
export const NAMES_PER_TURN = 20_000;
/** Pieces whose drawing is kept while the view does not want them, so that a reader scrolling back
 *  finds them without reading them again (one the view wants is never let go). Chosen: some
 *  128,000 characters at least ("Large results"). */
export const KEPT_PIECES = 64;

// Pieces: where a text read a piece at a time is cut, and what is read as Markdown at all.

/** Pieces smaller than this are joined with the next one. Measured: a long list read between its
 *  items in parts of at least this many characters took the reader 0.7 to 0.9 s instead of 4.0 to
 *  4.5 s whole ("Deep, long and large results: one script file and long lists read in parts"). */
export const PIECE_CHARS = 2_000;
/** Until the index of a text read in pieces is built, its notes are listed from its quick outline,
 *  with its last piece or a unit of notes at a time, where the definitions one request reads are no
 *  longer than this. Chosen: a few pieces' reading, well within a piece's deadline. */
export const OUTLINED_NOTES_CHARS = 4 * PIECE_CHARS;
/** A line at least this long is drawn as plain text, and cut into pieces of this to twice this
 *  many characters. Measured: a line of 2,000,000 characters held the page 12.6 s before, at most
 *  186 ms after, the bare page about 1 s ("Deep and long results"). */
export const PLAIN_LINE_CHARS = 10_000;
/** The most block quotes and list items open on one line, brackets open at once, and emphasis
 *  within emphasis, read as Markdown: the GFM reader's work grows faster than the nesting, and the
 *  steps after it recurse once per level. Quotes and items nested deeper keep this many levels, the
 *  rest drawn as its text; brackets or emphasis nested deeper leave their block plain. Measured: a list 5,000 deep held the page 19 s before,
 *  under 120 ms after ("Deep and long results"); 32 itself is chosen. */
export const MOST_NESTING = 32;

// Drawing: what the page draws at a time, and how long it may take.

/** A unit is cut at the first line end after this many characters. Chosen: as many as a piece, so
 *  that a unit near the view is cheap to draw ("Results of every shape"). */
export const UNIT_CHARS = PIECE_CHARS;
/** A block of more elements than this is drawn as the plain text it is: too large to draw at once,
 *  and nothing inside it can be left out. Lists, tables, code and quotes are drawn a unit at a time,
 *  down through the quotes, lists and items they hold, so the bound holds a block of one unit alone.
 *  Chosen ("Results of every shape"). */
export const MOST_BLOCK_ELEMENTS = 5_000;
/** The most of a block one step reads and draws at once: a larger block is cut where its syntax
 *  allows, and a run of it with no such place longer than this (one paragraph, one quote of one
 *  paragraph) is drawn as the plain text it is, never read (`block_size.ts`): its text would be read
 *  in one step and laid out whole wherever any of it is near the view. Chosen ("Results of every
 *  shape"). */
export const MOST_BLOCK_CHARS = 50_000;
/** A list, table or code block longer than this is drawn a run of its rows at a time. Chosen: twice
 *  `PLAIN_LINE_CHARS`, the most of a long line laid out at once. */
export const LONG_BLOCK_CHARS = 2 * PLAIN_LINE_CHARS;
/** A text read whole that lists more notes than this lists them in runs of about as many, each in
 *  a unit of its own after the text's end. Measured: the list of 20,000 notes drawn at once held the
 *  page 9.2 s, in runs 104 ms ("Results of every shape"); the count itself is chosen. */
export const NOTES_PER_UNIT = 100;
/** The beginning of a text at least this long is read and drawn first, while the whole is read.
 *  Chosen: a shorter text is read whole soon enough to need no first view. */
export const PREVIEW_FROM_CHARS = 40_000;
/** Characters drawn in the first turn: more than a screen holds, so the reader sees the start
 *  straight away, and an ordinary result (10 KB, "Results and service texts read whole") whole. */
export const FIRST_CHARS = 12_000;
/** How much of the text the quick first view reads, at least. Chosen: what the first turn draws. */
export const PREVIEW_CHARS = FIRST_CHARS;
/** The most lines the quick first view reads, at least: short lines are as many blocks, each costing
 *  the reader its own reading. Chosen: more than a screen holds; measured, 4,000 one-character
 *  paragraphs (`PREVIEW_CHARS` of them) held the first view 1 s ("Beginnings"). */
export const PREVIEW_LINES = 200;
/** How long one turn of drawing may hold the page before it lets it paint and answer. Chosen: well
 *  under two frames, so scrolling stays smooth ("Large results"). */
export const SLICE_BUDGET_MS = 24;
/** Strings joined into one at a time while a text's direction marks are closed, so that a text of
 *  millions of lines never holds millions of strings at once. Chosen. */
export const STRINGS_PER_JOIN = 8_192;
/** A column of a table drawn in runs takes a share of the width as its longest cell's characters,
 *  counted at least this many, and at most `MOST_COLUMN_CHARS`. Chosen: a short column stays
 *  readable. */
export const LEAST_COLUMN_CHARS = 3;
/** Chosen: one long cell does not squeeze the other columns away. */
export const MOST_COLUMN_CHARS = 40;
/** The columns of a table drawn in runs are sized from its rows in this many characters from its
 *  head, the same for every run however the text is read (whole, or a piece at a time before or
 *  after its index), so that every run lines up with the head. Chosen: a unit's worth of rows many
 *  times over, and little work for each piece that goes on with the table. */
export const COLUMN_SAMPLE_CHARS = 8 * UNIT_CHARS;

// Windows: which items of a long run of items are drawn, near the view.

/** A Markdown text's units: estimated at `estimate` (px: a line, and per character) until measured;
 *  a text longer than `from_chars` keeps only the units near the view drawn. Chosen: the estimate is
 *  scaled by what the first screen measures. Measured: a text of 1 MiB drawn near the view kept 431
 *  to 683 elements in the page instead of 53,135, and its web process 284 to 503 MiB instead of 703
 *  to 866 ("Large results"). */
export const TEXT_UNITS = {
  estimate: { line: 0, per_char: 0.8 },
  from_chars: 50_000,
};
/** A list of service entries: more entries than `from_items`, or more characters than
 *  `from_chars`, draws only those near the view; estimated at `estimate` until measured. Chosen. */
export const SERVICE_ENTRIES = {
  estimate: { line: 28, per_char: 0.6 },
  from_items: 100,
  from_chars: 20_000,
};
/** Items drawn on screen and this many screens either side. Chosen ("Large results"). */
export const WANTED_SCREENS = 1.5;
/** Drawn items within this many screens are kept, so that a small scroll back lets go of nothing
 *  it has just drawn. Chosen ("Large results"). */
export const KEPT_SCREENS = 3;
/** Items drawn at most at once, however small their estimates. Chosen. */
export const MOST_DRAWN = 300;
/** The most height the gaps of a windowed run of items take on the page. WebKit and Chromium lay out
 *  a box of at most 33,554,432 px; past this, gaps are laid out at a share of the room they hold, so
 *  that the box, with the items drawn and the page around it, stays well within that. Chosen: a
 *  quarter of the engines' limit. */
export const MOST_GAPS_PX = 8_000_000;
/** The drawing speed, in characters a millisecond, assumed until a turn has been measured. Chosen:
 *  a turn of `SLICE_BUDGET_MS` draws about a unit. */
export const FIRST_CHARS_PER_MS = 80;
/** A turn never draws more than this, however fast the last one went. Measured: turns without it
 *  held the page 1.6 to 3.0 s ("Large results", the run of 2026-12-13 22:48). */
export const MOST_TURN_CHARS = 12_000;
/** How long after the last scroll the reader is taken to be still scrolling. Chosen. */
export const SCROLLING_MS = 150;
/** Frames without scrolling after which a jump to an item is over. Chosen: a tenth of a second. */
export const STILL_FRAMES = 6;
/** A jump is taken as over after this long, however it scrolls. Chosen. */
export const LONGEST_JUMP_MS = 2_000;
/** The estimates are taken again once the measured items are off them by more than this share.
 *  Chosen. */
export const RESCALE_SHARE = 0.1;
/** A list of one-line entries (the chapter list, choosers) of more entries than this draws only
 *  those near its view, each kept to one line (class `list-windowed`). Measured: drawn whole, a
 *  chooser of 11,039 entries held the page 0.5 to 0.7 s at each opening; drawn near its view, never
 *  30 ms ("Large results", 2026-12-14 17:01). 200 itself is chosen. */
export const LIST_WINDOWED_FROM = 200;
/** Such a list draws its entries on screen and this many screens of rows either side. Chosen
 *  ("Large results", 2026-12-14 17:01). */
export const LIST_SCREENS = 1;
/** Entries of such a list drawn before it has been measured. Chosen: more than its view holds. */
export const LIST_FIRST_ENTRIES = 40;

// Plain runs: a plain text cut into runs of whole lines, each laid out apart.

/** The most characters of a run. Chosen: as many as a unit. */
export const RUN_CHARS = UNIT_CHARS;
/** A blank stretch longer than this is drawn as a box this many characters wide. Chosen. */
export const BLANK_SHOWN = 64;
/** A long line is cut after a blank in the last part of the run when it has one, so that words
 *  stay whole: this share (one in this many) of the run is searched for it. Chosen. */
export const BLANK_SEARCH_SHARE = 4;
/** At most this many characters are stepped back over to keep a character with its marks.
 *  Chosen. */
export const MOST_MARKS = 32;

// What the page works out from a text itself.

/** Lines walked between two looks at whether a turn of finding a text's sections is over. Chosen:
 *  a look costs little beside this many lines. */
export const LINES_PER_LOOK = 256;
/** Texts kept prepared for display, with the title each was prepared for: the parts of a result
 *  page each prepare the same text, with one of a few titles. Chosen. */
export const MOST_PREPARED = 4;

// Printing: a result's print snapshot, drawn whole by the reader and printed or saved as a PDF.

/** How long the snapshot may take to be drawn whole before the member hears it could not be
 *  prepared (a text is never printed half). Chosen: ten of the longest whole readings, room for a
 *  reading that misses its deadline and the pieces read after it on a busy machine. */
export const PRINT_PREPARE_MS = 10 * MOST_WHOLE_DEADLINES * PIECE_DEADLINE_MS;
/** How long the snapshot stays after the print dialog opened, if the page never hears it closed.
 *  Chosen: as long as the core waits for a PDF to be rendered. */
export const AFTER_PRINT_MS = 90_000;
