#pragma once
// The command bridge: the page's invoke function, carried by a script message handler with reply, and
// the hand-over of each call to the command router.

#include <webkit2/webkit2.h>

#include "app/commands/command_invocation.h"

namespace corvala::host {

// Adds the bridge's page script (run at document start, before any page script) and its message
// handler to the view's content manager. Calls of the view are attributed to the window `label`.
void install_command_bridge(WebKitUserContentManager* content, WebKitWebView* view, std::string label,
                            app::CommandRouter router);

}  // namespace corvala::host
