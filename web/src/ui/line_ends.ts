// The code units that end a line, as the Markdown reader and every plain drawing end it: "\r\n", a
// lone "\r" or "\n".
export const LINE_FEED = 0x0a;
export const CARRIAGE_RETURN = 0x0d;
