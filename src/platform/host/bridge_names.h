#pragma once
// The names through which the page reaches the native commands. The web interface's bridge looks for
// the same names.

namespace corvala::host {

// window.webkit.messageHandlers.<name> carries {cmd, args} and resolves with the command's answer.
inline constexpr const char* bridge_message_handler = "corvala";

// The internal page object whose presence tells the page that it runs in the native host.
inline constexpr const char* bridge_page_object = "__CORVALA_INTERNALS__";

// The global API object; its member core.invoke(cmd, args) returns a promise of the command's JSON
// answer, rejected with an Error whose message is the command's failure text.
inline constexpr const char* bridge_global_object = "__CORVALA__";

}  // namespace corvala::host
