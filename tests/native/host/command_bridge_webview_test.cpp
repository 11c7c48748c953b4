// The command bridge in a real web view under a virtual display: only the top frame's bridge reaches
// the commands, a message nested too deep is refused before it is copied, a reply in the core's exact
// form reaches the page with its body as bytes, a large answer is read once from the private scheme,
// and GTK is started without reading the program's arguments.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/assets/asset_serving.h"
#include "app/commands/command_failures.h"
#include "app/commands/command_grants.h"
#include "backend/native_response.h"
#include "build_settings.h"
#include "platform/glib_ptr.h"
#include "platform/host/answer_handoff.h"
#include "platform/host/command_bridge.h"
#include "platform/host/host.h"
#include "started_host.h"
#include "support/main_loop.h"

namespace corvala::host {
namespace {

using test::spin_until;
using test::started_host;

TEST(HostStart, GtkReadsNoArgumentOfTheProgram) {
  const auto& started = started_host();
  ASSERT_TRUE(started.has_value()) << started.error();
  EXPECT_EQ(started->automation, build::test_build) << "the test build still takes its own flag";
}

// A page whose sandboxed frame (origin "null") posts to the handler itself, as any script there could.
// Its content policy has the connect rule of the application's pages: no 'self'.
constexpr const char* page = R"HTML(<!doctype html>
<meta http-equiv="Content-Security-Policy" content="connect-src ipc: http://ipc.localhost">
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

// Counts the page's reads from the answers' scheme, keeps the bytes each read got, and keeps each
// release with the status it got. Added before the bridge, which keeps the fetch it finds at the
// page's start.
std::string answer_request_counter() {
  return R"JS(
  window.answerReads = 0;
  window.answerPieces = [];
  window.answerReleases = [];
  const page_fetch = window.fetch;
  window.fetch = function (address, ...rest) {
    const response = page_fetch.call(this, address, ...rest);
    if (String(address).startsWith(")JS" +
         released_answer_address() + R"JS(")) {
      answerReleases.push(response.then((released) => released.status + " " + address));
    } else if (String(address).startsWith(")JS" +
         handed_off_answer_address() + R"JS(")) {
      answerReads += 1;
      answerPieces.push(response.then((read) => read.clone().arrayBuffer()));
    }
    return response;
  };)JS";
}

class CommandBridgeFrames : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(started_host().has_value());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    OwnedPtr<WebKitUserScript, webkit_user_script_unref> counter(
        webkit_user_script_new(answer_request_counter().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), counter.get());
    install_command_bridge(content.get(), view, "main",
                           [this](app::CommandInvocation call, app::CommandResponder respond) {
                             reached.push_back(call.name);
                             if (held_calls) return held_calls->push_back(std::move(respond));
                             if (reply) return respond(*reply);
                             respond(app::JsonText{answer});
                           });
    gtk_widget_show_all(window);
    load([this] { webkit_web_view_load_html(view, page, (std::string(app::application_origin) + "/").c_str()); });
  }
  void TearDown() override { gtk_widget_destroy(window); }

  void load(const std::function<void()>& start) {
    bool finished = false;
    const gulong handler =
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                           if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
                         }),
                         &finished);
    start();
    ASSERT_TRUE(spin_until([&] { return finished; }));
    g_signal_handler_disconnect(view, handler);
  }

  // The awaited value of an async function body run in the top frame, as text; failures as "error: ...".
  std::string run(const std::string& body) {
    std::optional<std::string> result;
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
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

  // What a fetch of the reserved path answers, as "<status> <text>".
  std::string fetch_handed_off(const std::string& token, const std::string& address = handed_off_answer_address()) {
    return run("const response = await fetch('" + address + token +
               "'); return response.status + ' ' + await response.text();");
  }

  GObjectPtr<WebKitUserContentManager> content{webkit_user_content_manager_new()};
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  WebKitWebView* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content.get(), nullptr));
  std::vector<std::string> reached;
  std::string answer = "\"1.2.4\"";
  std::optional<backend::NativeResponse> reply;              // answered instead of `answer` when set
  std::vector<app::CommandResponder>* held_calls = nullptr;  // calls kept here unanswered when set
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

// A body of `size` bytes of every value, starting at `first`, and its list in the reply form.
std::vector<int> body_bytes(std::size_t size, int first) {
  std::vector<int> bytes(size);
  for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<int>((first + at * 7) % 256);
  return bytes;
}
std::string byte_list(const std::vector<int>& bytes) {
  std::string list;
  for (int byte : bytes) list += (list.empty() ? "" : ",") + std::to_string(byte);
  return list;
}

// The reply the core answers with these body bytes.
backend::NativeResponse reply_of(const std::vector<int>& bytes) {
  return backend::NativeResponse{200, "text/plain", std::string(bytes.begin(), bytes.end())};
}

TEST_F(CommandBridgeFrames, AReplyInTheCoresFormReachesThePageAsBytes) {
  // Below the threshold a reply comes as its text, read in several slices.
  const std::vector<int> small = body_bytes(250 << 10, 0);
  answer = reply_text("text/plain", byte_list(small));
  EXPECT_EQ(run(describe_reply), expected_description("bytes", small));

  answer = reply_text("text/plain", "");
  EXPECT_EQ(run(describe_reply), expected_description("bytes", {}));

  // Above it, as its head and its body's own bytes: 3 MiB of every byte value.
  const std::vector<int> large = body_bytes(3 << 20, 0);
  reply = reply_of(large);
  ASSERT_GE(backend::serialize_native_response(*reply).size(), answer_handoff_threshold);
  EXPECT_EQ(run(describe_reply), expected_description("bytes", large));
}

// A poll of an unchanged large reply: the bridge knows it by its digest, gives the page the value it
// read before without a single read from the scheme, and lets the core's copy go at once (each
// release is answered as done, and the token serves nothing after), so that such polls never fill what
// may wait unread. A changed reply is read again.
TEST_F(CommandBridgeFrames, AnUnchangedLargeReplyIsNotReadAgain) {
  const std::vector<int> bytes = body_bytes(300 << 10, 0);  // some 1.1 MB of text, just above the threshold
  reply = reply_of(bytes);
  ASSERT_GE(backend::serialize_native_response(*reply).size(), answer_handoff_threshold);
  EXPECT_EQ(run(describe_reply), expected_description("bytes", bytes));
  const std::size_t pieces = (bytes.size() + answer_piece_size - 1) / answer_piece_size;
  const std::string reads = run("return window.answerReads;");
  EXPECT_EQ(reads, std::to_string(pieces));

  const std::size_t polls = 3;
  for (std::size_t poll = 0; poll < polls; ++poll) {
    ASSERT_EQ(run(describe_reply), expected_description("bytes", bytes)) << "poll " << poll;
  }
  EXPECT_EQ(run("return window.answerReads;"), reads) << "no piece read again";
  const std::string released = run(R"JS(
    const released = await Promise.all(window.answerReleases);
    return released.length + " " + released.every((release) => release.startsWith("204 ")) + " " + released[0];)JS");
  EXPECT_EQ(released.substr(0, released.find(' ', released.find(' ') + 1)), std::to_string(polls) + " true");
  const std::string token = released.substr(released.rfind('/') + 1);
  EXPECT_EQ(fetch_handed_off(token), "404 answer not found") << "a released token";

  const std::vector<int> changed = body_bytes(300 << 10, 1);
  reply = reply_of(changed);
  EXPECT_EQ(run(describe_reply), expected_description("bytes", changed));
  EXPECT_EQ(run("return window.answerReads;"), std::to_string(2 * pieces + 1)) << "read whole (and the 404 above)";
}

// A service reply is handed to the bridge as it came: the pieces the page reads are its body's own
// bytes, joined; polled again unchanged, it is known by its digest and its token is let go unread.
TEST_F(CommandBridgeFrames, AHandedOffReplyIsReadAsItsBodysOwnBytes) {
  // Just above the threshold, and 3 MiB.
  for (const std::size_t size : {std::size_t{300} << 10, std::size_t{3} << 20}) {
    SCOPED_TRACE(size);
    const std::vector<int> bytes = body_bytes(size, 5);
    reply = reply_of(bytes);

    run("window.answerPieces = []; return true;");
    EXPECT_EQ(run(describe_reply), expected_description("bytes", bytes));
    const std::string received = run(R"JS(
      const pieces = await Promise.all(window.answerPieces);
      return pieces.map((piece) => Array.from(new Uint8Array(piece), (byte) => byte.toString(16).padStart(2, "0")).join("")).join("");)JS");
    std::string expected;
    for (const int byte : bytes) {
      constexpr const char* digits = "0123456789abcdef";
      expected += digits[byte >> 4];
      expected += digits[byte & 15];
    }
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the pieces differ from the reply's body";

    const std::string reads = run("return window.answerReads;");
    EXPECT_EQ(run(describe_reply), expected_description("bytes", bytes));
    EXPECT_EQ(run("return window.answerReads;"), reads) << "an unchanged reply is not read again";
    EXPECT_EQ(run("return (await window.answerReleases.at(-1)).split(' ')[0];"), "204");
  }
}

TEST_F(CommandBridgeFrames, AReplyInAnotherFormIsParsedAsJson) {
  answer = R"({"status":200,"contentType":"text/plain","bytes":[0, 255,7]})";
  EXPECT_EQ(run(describe_reply), expected_description("numbers", {0, 255, 7}));
}

// A large answer in no special form, with text outside ASCII and escapes (written as JSON.stringify
// writes them back): the page gets exactly its value.
TEST_F(CommandBridgeFrames, ALargeAnswerIsReadFromTheSchemeExactly) {
  std::string text;
  while (text.size() < answer_handoff_threshold) text += R"(答复 reply é \" \\ \n )";
  answer = "\"" + text + "\"";
  const std::string received = run(R"JS(
    const reply = await window.__CORVALA__.core.invoke('native_app_version');
    return JSON.stringify(reply);)JS");
  EXPECT_EQ(received.size(), answer.size());
  EXPECT_TRUE(received == answer) << "the page's value differs from the answer";
}

TEST_F(CommandBridgeFrames, AHandedOffAnswerIsServedOncePieceByPieceAndOnlyUnderItsToken) {
  const std::string long_answer = hand_off_answer(std::string(answer_piece_size + 1, 'x'), current_page_load()).value();
  EXPECT_EQ(fetch_handed_off(long_answer), "200 " + std::string(answer_piece_size, 'x'));
  EXPECT_EQ(fetch_handed_off(long_answer), "200 x") << "the next piece";
  EXPECT_EQ(fetch_handed_off(long_answer), "404 answer not found") << "after the last piece";

  const std::string token = hand_off_answer("[1,2]", current_page_load()).value();
  EXPECT_EQ(fetch_handed_off(token.substr(1)), "404 answer not found") << "a part of the token";
  EXPECT_EQ(fetch_handed_off(token), "200 [1,2]");
  EXPECT_EQ(fetch_handed_off(token), "404 answer not found") << "a used token";
  EXPECT_EQ(fetch_handed_off("unknown"), "404 answer not found");
  EXPECT_EQ(fetch_handed_off(""), "404 answer not found");

  const std::string before_reload = hand_off_answer("[3]", current_page_load()).value();
  load([this] { webkit_web_view_load_html(view, page, (std::string(app::application_origin) + "/").c_str()); });
  EXPECT_EQ(fetch_handed_off(before_reload), "404 answer not found") << "released when the page went away";
}

TEST_F(CommandBridgeFrames, AReleaseLetsAnAnswerGoUnreadAndServesNothing) {
  const std::string unread = hand_off_answer(std::string(answer_piece_size + 1, 'u'), current_page_load()).value();
  EXPECT_EQ(fetch_handed_off(unread, released_answer_address()), "204 ");
  EXPECT_EQ(fetch_handed_off(unread), "404 answer not found") << "released before any read";
  EXPECT_EQ(fetch_handed_off(unread, released_answer_address()), "404 answer not found") << "released once";

  const std::string half_read = hand_off_answer(std::string(answer_piece_size + 1, 'h'), current_page_load()).value();
  EXPECT_EQ(fetch_handed_off(half_read), "200 " + std::string(answer_piece_size, 'h'));
  EXPECT_EQ(fetch_handed_off(half_read, released_answer_address()), "204 ");
  EXPECT_EQ(fetch_handed_off(half_read), "404 answer not found");

  EXPECT_EQ(fetch_handed_off("unknown", released_answer_address()), "404 answer not found");
  EXPECT_EQ(fetch_handed_off("", released_answer_address()), "404 answer not found");
}

// Calls still on their way when the page reloads: their large answers come for a page load that is
// gone and are not kept, so the new page finds all the room for answers waiting unread.
TEST_F(CommandBridgeFrames, LargeAnswersForAPageThatReloadedAreNotKept) {
  std::vector<app::CommandResponder> unanswered;
  held_calls = &unanswered;
  constexpr std::size_t calls = 8;
  run("for (let call = 0; call < " + std::to_string(calls) +
      "; ++call) window.__CORVALA__.core.invoke('native_app_version'); return true;");
  ASSERT_TRUE(spin_until([&] { return unanswered.size() == calls; }));

  load([this] { webkit_web_view_load_html(view, page, (std::string(app::application_origin) + "/").c_str()); });
  const std::string large_answer = "\"" + std::string(kept_answers_limit / calls - 2, 'a') + "\"";
  for (const auto& respond : unanswered) respond(app::JsonText{large_answer});  // answered here, at once
  EXPECT_TRUE(hand_off_answer(std::string(kept_answers_limit, 'n'), current_page_load()).has_value())
      << "the answers of the page that went hold no room";
}

// The page's call of one command, answering its JSON or "failed: " and the rejection's message.
const char* const invoke_app_version = R"JS(
    try {
      return JSON.stringify(await window.__CORVALA__.core.invoke('native_app_version'));
    } catch (failure) {
      return 'failed: ' + failure.message;
    })JS";

// Answers waiting unread are bounded: the large answer that would go beyond fails with a text the
// user can act on, and what waits already stays readable.
TEST_F(CommandBridgeFrames, ALargeAnswerBeyondWhatMayWaitUnreadFailsAndDropsNothing) {
  std::vector<std::string> waiting;
  for (std::size_t held = 0; held < kept_answers_limit; held += answer_handoff_threshold) {
    waiting.push_back(hand_off_answer(std::string(answer_handoff_threshold, 'w'), current_page_load()).value());
  }
  answer = "\"" + std::string(answer_handoff_threshold, 'a') + "\"";
  EXPECT_EQ(run(invoke_app_version), std::string("failed: ") + too_many_unread_answers_text);
  answer = "[1]";
  EXPECT_EQ(run(invoke_app_version), "[1]") << "a small answer needs no room";
  EXPECT_EQ(fetch_handed_off(waiting.front()), "200 " + std::string(answer_piece_size, 'w'));
  EXPECT_EQ(fetch_handed_off(waiting.back()), "200 " + std::string(answer_piece_size, 'w'));
}

// A page of another origin cannot read handed-off answers (they are served to the application origin
// only): a small answer still arrives in the reply, and a large one fails as a broken answer does.
TEST_F(CommandBridgeFrames, OnlyALargeAnswerTravelsOutsideTheReply) {
  load([this] { webkit_web_view_load_html(view, page, "http://localhost/"); });
  answer = "\"" + std::string(answer_handoff_threshold - 3, 'a') + "\"";
  EXPECT_EQ(answer.size(), answer_handoff_threshold - 1);
  EXPECT_TRUE(run(invoke_app_version) == answer);

  answer = "\"" + std::string(answer_handoff_threshold - 2, 'a') + "\"";
  EXPECT_EQ(run(invoke_app_version), "failed: the command's answer is not JSON");
}

}  // namespace
}  // namespace corvala::host
