#pragma once
// Printing the page the web view shows through GTK's print dialog; printing follows the user's
// choices there.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace corvala::host {

// Main thread: runs the print dialog for the shown page and returns once it has closed (the dialog
// runs a loop of its own meanwhile). The page hears "afterprint" when the print has ended, whether
// the user printed or closed the dialog without printing.
void open_print_dialog(WebKitWebView* view);

// Any thread: hands open_print_dialog to the main thread. True once it is queued.
bool request_print_dialog(WebKitWebView* view);

// Main thread: answers the print dialogs that belong to `window` as cancelled, so that a closing
// window does not leave the main loop waiting behind a dialog's loop for a user who has gone.
void cancel_print_dialogs_of(GtkWindow* window);

// Main thread: answers every open print dialog as cancelled, so that an exit the program asks for
// (a restart) ends the main loop instead of waiting behind a dialog's loop.
void cancel_open_print_dialogs();

}  // namespace corvala::host
