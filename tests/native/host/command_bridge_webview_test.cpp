// The command bridge in a real web view under a virtual display: only the top frame's bridge reaches
// the commands, a message nested too deep is refused before it is copied, a reply in the core's exact
// form reaches the page with its body as bytes, and GTK is started without reading the program's
// arguments.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/commands/command_failures.h"
#include "app/commands/command_grants.h"
#include "build_settings.h"
#include "platform/host/command_bridge.h"
#include "platform/host/glib_ptr.h"
#include "platform/host/host.h"
#include "support/main_loop.h"

namespace corvala::host {
namespace {

// The host started once for the whole suite, with arguments GTK would act on if it read them: a
// display that does not exist.
const std::expected<HostStart, std::string>& started_host() {
  static char program[] = "corvala-native";
  static char display[] = "--display=:4242";
  static char automation[] = "--automation";
  static char* arguments[] = {program, display, automation, nullptr};
  static int count = 3;
  static char** argv = arguments;
  static const auto started = start_host(count, argv);
  return started;
}

using test::spin_until;

TEST(HostStart, GtkReadsNoArgumentOfTheProgram) {
  const auto& started = started_host();
  ASSERT_TRUE(started.has_value()) << started.error();
  EXPECT_EQ(started->automation, build::test_build) << "the test build still takes its own flag";
}

// A page whose sandboxed frame (origin "null") posts to the handler itself, as any script there could.
constexpr const char* page = R"HTML(<!doctype html>
<script>
  window.frameAnswer = new Promise((resolve) => addEventListener("message", (event) => resolve(event.data)));
</script>
<iframe sandbox="allow-scripts" srcdoc="<script>
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.corvala;
  const sent = handler
    ? handler.postMessage(JSON.stringify({ cmd: 'native_app_version', args: {} }))
    : Promise.reject(new Error('no handler'));
  sent.then((answer) => parent.postMessage('answered ' + answer, '*'),
            (failure) => parent.postMessage('refused ' + failure.message, '*'));
</script>"></iframe>)HTML";

class CommandBridgeFrames : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(started_host().has_value());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    install_command_bridge(content.get(), view, "main",
                           [this](app::CommandInvocation call, app::CommandResponder respond) {
                             reached.push_back(call.name);
                             respond(app::JsonText{answer});
                           });
    gtk_widget_show_all(window);
    bool finished = false;
    const gulong handler =
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                           if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
                         }),
                         &finished);
    webkit_web_view_load_html(view, page, "http://localhost/");
    ASSERT_TRUE(spin_until([&] { return finished; }));
    g_signal_handler_disconnect(view, handler);
  }
  void TearDown() override { gtk_widget_destroy(window); }

  // The awaited value of an async function body run in the top frame, as text; failures as "error: ...".
  std::string run(const char* body) {
    std::optional<std::string> result;
    webkit_web_view_call_async_javascript_function(
        view, body, -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* async, gpointer data) {
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), async, &error);
          auto& out = *static_cast<std::optional<std::string>*>(data);
          if (value == nullptr) {
            out = std::string("error: ") + error->message;
            g_error_free(error);
            return;
          }
          GCharPtr text(jsc_value_to_string(value));
          out = text.get();
          g_object_unref(value);
        },
        &result);
    EXPECT_TRUE(spin_until([&] { return result.has_value(); }));
    return result.value_or("no result");
  }

  GObjectPtr<WebKitUserContentManager> content{webkit_user_content_manager_new()};
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  WebKitWebView* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content.get(), nullptr));
  std::vector<std::string> reached;
  std::string answer = "\"1.2.4\"";
};

TEST_F(CommandBridgeFrames, OnlyTheTopFramesBridgeReachesTheCommands) {
  EXPECT_EQ(run("return await window.__CORVALA__.core.invoke('native_app_version');"), "1.2.4");
  EXPECT_EQ(run("return await window.frameAnswer;"), "refused " + app::command_not_allowed_text("native_app_version"));
  EXPECT_EQ(reached, std::vector<std::string>{"native_app_version"}) << "the frame's call reached no command";
}

TEST_F(CommandBridgeFrames, AMessageNestedTooDeepIsRefusedWithTheArgumentsText) {
  const std::string refusal = app::invalid_argument_text("native_request", "body", "nesting deeper than 127 levels");
  EXPECT_EQ(run(R"JS(
    let body = [];
    for (let i = 0; i < 10000; ++i) body = [body];
    try {
      await window.__CORVALA__.core.invoke('native_request', { path: '/api/x', method: 'POST', body });
      return 'answered';
    } catch (failure) {
      return failure.message;
    })JS"),
            refusal);
  EXPECT_TRUE(reached.empty());
}

// The reply form as the core writes it: compact, one number per body byte.
std::string reply_text(const std::string& content_type, const std::string& byte_list) {
  return R"({"status":200,"contentType":")" + content_type + R"(","bytes":[)" + byte_list + "]}";
}

// How the page received a reply: the kind of its body, its length, a checksum and its members in order.
constexpr const char* describe_reply = R"JS(
    const reply = await window.__CORVALA__.core.invoke('native_request', { path: '/api/x', method: 'GET' });
    let sum = 0;
    for (let at = 0; at < reply.bytes.length; at++) sum = (sum * 31 + reply.bytes[at]) % 1000000007;
    const kind = reply.bytes instanceof Uint8Array ? 'bytes' : Array.isArray(reply.bytes) ? 'numbers' : 'other';
    return [Object.keys(reply).join(','), reply.status, reply.contentType, kind, reply.bytes.length, sum].join(' ');)JS";

std::string expected_description(const std::string& kind, const std::vector<int>& bytes) {
  long long sum = 0;
  for (int byte : bytes) sum = (sum * 31 + byte) % 1000000007;
  return "status,contentType,bytes 200 text/plain " + kind + " " + std::to_string(bytes.size()) + " " +
         std::to_string(sum);
}

TEST_F(CommandBridgeFrames, AReplyInTheCoresFormReachesThePageAsBytes) {
  // 3 MiB of every byte value: some 11 MB of text, read in several slices.
  std::vector<int> bytes(3 << 20);
  std::string list;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    bytes[at] = static_cast<int>((at * 7) % 256);
    if (at > 0) list += ',';
    list += std::to_string(bytes[at]);
  }
  answer = reply_text("text/plain", list);
  EXPECT_EQ(run(describe_reply), expected_description("bytes", bytes));

  answer = reply_text("text/plain", "");
  EXPECT_EQ(run(describe_reply), expected_description("bytes", {}));
}

TEST_F(CommandBridgeFrames, AReplyInAnotherFormIsParsedAsJson) {
  answer = R"({"status":200,"contentType":"text/plain","bytes":[0, 255,7]})";
  EXPECT_EQ(run(describe_reply), expected_description("numbers", {0, 255, 7}));
}

}  // namespace
}  // namespace corvala::host
