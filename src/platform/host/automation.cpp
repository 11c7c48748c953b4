/*
 * Lets an automation session drive the application's existing main view. One heap record carries
 * the view, name and version: the context's start signal describes the application from it, then
 * passes it on to the handler that supplies the view. The command-line flag is recognised only in
 * a test build.
 */
#include "platform/host/automation.h"

#include <cstring>
#include <optional>

#include "build_settings.h"
#include "common/semver.h"
#include "platform/glib_ptr.h"

namespace corvala::host {
namespace {

struct Session {
  // Borrowed: no reference is taken, so the view has to outlive its use by sessions.
  WebKitWebView* view;
  std::string name;
  common::SemanticVersion version;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) { return static_cast<Session*>(data)->view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& info = *static_cast<Session*>(data);
  OwnedPtr<WebKitApplicationInfo, webkit_application_info_unref> application(webkit_application_info_new());
  webkit_application_info_set_name(application.get(), info.name.c_str());
  webkit_application_info_set_version(application.get(), info.version.major, info.version.minor, info.version.patch);
  webkit_automation_session_set_application_info(session, application.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

#if CORVALA_TEST_BUILD
// Compacts the arguments in place: "app --automation x" with argc 3 becomes "app x" with argc 2.
// Repeated flags are all removed, and argv[0] is kept whatever it says.
bool take_automation_flag(int& argc, char** argv) {
  bool found = false;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--automation") == 0) {
      found = true;
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  // Restores the terminating null; the index never exceeds the old argc, whose slot held the
  // original one.
  argv[argc] = nullptr;
  return found;
}
#else
bool take_automation_flag(int&, char**) { return false; }
#endif

void allow_automation(WebKitWebContext* context) { webkit_web_context_set_automation_allowed(context, TRUE); }

void serve_automation_sessions(WebKitWebContext* context, WebKitWebView* main_view, const app::PackageInfo& package) {
  std::optional<common::SemanticVersion> version = common::parse_semver(package.version);
  // A version that does not parse becomes a default-constructed one.
  auto* session = new Session{main_view, package.name, version.value_or(common::SemanticVersion{})};
  g_signal_connect_data(
      context, "automation-started", G_CALLBACK(on_automation_started), session,
      [](gpointer data, GClosure*) { delete static_cast<Session*>(data); }, GConnectFlags{});
}

}  // namespace corvala::host
