// What the memory bench reads with: the worker's whole reading, and the names a text holds as the
// page decodes them (Node has no document: the names are looked up in the reader's own table).
export { read_whole } from "../../web/src/ui/markdown/whole_reading";
export { take_named_references } from "../../web/src/ui/markdown/named_references";
