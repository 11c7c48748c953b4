#include "platform/host/command_bridge.h"

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <sodium.h>

#include "app/commands/command_grants.h"
#include "app/commands/command_message.h"
#include "common/tokens.h"
#include "common/try.h"
#include "native_answer_decoder.h"
#include "platform/glib_ptr.h"
#include "platform/host/answer_handoff.h"
#include "platform/host/bridge_names.h"
#include "platform/host/gtk_main_thread.h"

namespace corvala::host {
namespace {

// The failure of an answer that is not whole JSON text, wherever it broke.
constexpr std::string_view broken_answer_text = "the command's answer is not JSON";

// Serialising in the page keeps the message plain text (no structured-clone surprises) and lets a
// value that cannot be sent fail the caller's promise instead of the bridge. The answer comes back as
// JSON text too and is parsed in the page: the view's own value transfer does not keep the order of an
// object's members. An answer in the core's exact reply form is read straight into bytes, in slices
// that let other answers and timers run; any other text is parsed as JSON. A large answer comes as
// {token, size, digest}, and a reply's with its head: its bytes (a reply's body as it came) are read
// from the answers' own scheme, a piece per fetch, so that other replies to this page never queue
// behind the whole body, and one the page has read already (a poll of an unchanged record) is let go
// unread.
//
// The handler is reachable from every frame, but this script runs in the top frame only and alone knows
// the key made at this start; each message begins with it, and a message without it is refused.
std::string bridge_script(const std::string& frame_key) {
  return std::string(R"JS((() => {
  "use strict";
  const channel = window.webkit.messageHandlers[")JS") +
         bridge_message_handler + R"JS("];
  const key = ")JS" +
         frame_key + R"JS(";
  const stringify = JSON.stringify;
  const fetch_answer = window.fetch.bind(window);
  const from_answers = (address) => fetch_answer(address, { cache: "no-store" });
  const pause = () =>
    new Promise((resolve) => {
      const slice_end = new MessageChannel();
      slice_end.port1.onmessage = () => resolve();
      slice_end.port2.postMessage(null);
    });
)JS" + native_answer_decoder_script +
         R"JS(
  const read_answer = native_answer_reader({
    read_piece: async (token) => {
      const response = await from_answers(")JS" +
         handed_off_answer_address() + R"JS(" + token);
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : undefined;
    },
    release: (token) => {
      from_answers(")JS" +
         released_answer_address() + R"JS(" + token).catch(() => undefined);
    },
    pause,
    broken: ")JS" +
         std::string(broken_answer_text) +
         R"JS(",
  });
  const invoke = (cmd, args = {}) => {
    let message;
    try {
      message = key + stringify({ cmd, args });
    } catch (error) {
      return Promise.reject(error instanceof Error ? error : new Error(String(error)));
    }
    return channel.postMessage(message).then(read_answer, (failure) => {
      throw new Error(failure && typeof failure.message === "string" ? failure.message : String(failure));
    });
  };
  const define = (name, value) =>
    Object.defineProperty(window, name, { value: Object.freeze(value), enumerable: false, configurable: false, writable: false });
  define(")JS" +
         bridge_page_object + R"JS(", { invoke });
  define(")JS" +
         bridge_global_object + R"JS(", { core: Object.freeze({ invoke }) });
})();
)JS";
}

// The answer as the kept answers take it: a reply stays as it is, unwritten.
KeptAnswer kept_form(app::AnswerValue answer) {
  if (auto* text = std::get_if<app::JsonText>(&answer)) return std::move(text->text);
  return std::get<backend::NativeResponse>(std::move(answer));
}

// A weak hold on the view: the window may be gone by the time a command reads its address.
struct ViewRef {
  explicit ViewRef(WebKitWebView* view) { g_weak_ref_init(&ref, view); }
  ~ViewRef() { g_weak_ref_clear(&ref); }
  ViewRef(const ViewRef&) = delete;
  ViewRef& operator=(const ViewRef&) = delete;
  GWeakRef ref;
};

std::optional<std::string> current_address(const ViewRef& view_ref) {
  GObjectPtr<WebKitWebView> view(static_cast<WebKitWebView*>(g_weak_ref_get(const_cast<GWeakRef*>(&view_ref.ref))));
  if (!view) return std::nullopt;
  const char* uri = webkit_web_view_get_uri(view.get());
  if (uri == nullptr) return std::nullopt;
  return std::string(uri);
}

using ScriptReplyPtr = OwnedPtr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using UserScriptPtr = OwnedPtr<WebKitUserScript, webkit_user_script_unref>;

// The page's pending promise. Its references are released on the main thread, wherever the last
// holder lets go; once the main loop has ended they are left to the process's end.
class PendingReply {
 public:
  // `asked_by`: the page load the call came from, which alone may read a large answer.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, PageLoad asked_by)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        asked_by_(asked_by) {}
  ~PendingReply() {
    if (!reply_) return;  // answered, and let go then
    // The work is copied as a function, so it carries the bare references and owns them again when it runs.
    post_to_main([reply = reply_.release(), context = context_.release()] {
      ScriptReplyPtr{reply};
      GObjectPtr<JSCContext>{context};
    });
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // Main thread only. Only the first answer counts. `marks` are the large answer's (see reply_value).
  void answer(std::expected<KeptAnswer, std::string> answer, std::optional<HandedOffMarks> marks) {
    if (answered_.exchange(true)) return;
    auto value =
        answer ? reply_value(std::move(*answer), std::move(marks)) : std::unexpected(std::move(answer.error()));
    if (!value) {
      webkit_script_message_reply_return_error_message(reply_.get(), value.error().c_str());
    } else {
      webkit_script_message_reply_return_value(reply_.get(), value->get());
    }
    // Let go here, on the main thread: the last holder of this reply, most often a worker, then has
    // nothing to hand back to the main loop, which would cost it one more wake-up per call.
    reply_.reset();
    context_.reset();
  }

 private:
  // The answer's text, or for a large one (which has marks) the marker {token, size, digest} the
  // bridge reads its bytes with, and a reply's head: only this reply, which goes to the top frame's
  // bridge, carries the token.
  // Fails when too much waits unread, or when the page load that asked is gone (nobody reads the failure).
  std::expected<GObjectPtr<JSCValue>, std::string> reply_value(KeptAnswer answer, std::optional<HandedOffMarks> marks) {
    if (!marks) return GObjectPtr<JSCValue>(jsc_value_new_string(context_.get(), text_of(std::move(answer)).c_str()));
    const std::string handed_off = CORVALA_TRY(hand_off_answer(handed_off_bytes(std::move(answer)), asked_by_));
    GObjectPtr<JSCValue> marker(jsc_value_new_object(context_.get(), nullptr, nullptr));
    GObjectPtr<JSCValue> token(jsc_value_new_string(context_.get(), handed_off.c_str()));
    GObjectPtr<JSCValue> size(jsc_value_new_number(context_.get(), static_cast<double>(marks->size)));
    GObjectPtr<JSCValue> digest(jsc_value_new_string(context_.get(), marks->digest.c_str()));
    jsc_value_object_set_property(marker.get(), "token", token.get());
    jsc_value_object_set_property(marker.get(), "size", size.get());
    jsc_value_object_set_property(marker.get(), "digest", digest.get());
    if (marks->reply_head) {
      GObjectPtr<JSCValue> head(jsc_value_new_string(context_.get(), marks->reply_head->c_str()));
      jsc_value_object_set_property(marker.get(), "head", head.get());
    }
    return marker;
  }

  ScriptReplyPtr reply_;
  GObjectPtr<JSCContext> context_;
  const PageLoad asked_by_;
  std::atomic<bool> answered_ = false;
};

struct Bridge {
  std::string frame_key;
  std::shared_ptr<ViewRef> view;
  std::string label;
  app::CommandRouter router;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& bridge = *static_cast<Bridge*>(data);
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, app::invalid_command_message_text.data());
    return TRUE;
  }
  GCharPtr text(jsc_value_to_string(value));
  std::string_view message(text.get());
  const bool from_top_frame = message.size() >= bridge.frame_key.size() &&
                              sodium_memcmp(message.data(), bridge.frame_key.data(), bridge.frame_key.size()) == 0;
  if (from_top_frame) message.remove_prefix(bridge.frame_key.size());
  std::expected<app::CommandInvocation, std::string> call = app::read_command_message(message);
  if (!call) {
    webkit_script_message_reply_return_error_message(reply, call.error().c_str());
    return TRUE;
  }
  // Another frame's call is refused as a call from another origin is, before anything runs.
  if (!from_top_frame) {
    webkit_script_message_reply_return_error_message(reply, app::command_not_allowed_text(call->name).c_str());
    return TRUE;
  }
  call->window.label = bridge.label;
  call->window.current_address = [view = bridge.view] { return current_address(*view); };

  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value), current_page_load());
  bridge.router(std::move(*call), [pending](app::CommandAnswer answer) {
    // Whatever costs time is done here, where the answer was made (a worker, for the spawned
    // commands), and the main thread only hands the result over, in one step: a large answer's marks
    // (an 8 MiB reply is some 30 MB of text), and a small reply's text. A large reply's text is
    // written only when the page reads it. The text is not checked again: every answer is written
    // by a JSON writer, and the page's reader refuses anything that is not JSON.
    std::expected<KeptAnswer, std::string> kept =
        answer ? std::expected<KeptAnswer, std::string>(kept_form(std::move(*answer)))
               : std::unexpected(std::move(answer.error()));
    std::optional<HandedOffMarks> marks = kept ? handed_off_marks(*kept) : std::nullopt;
    if (kept && !marks) kept = text_of(std::move(*kept));
    post_to_main([pending, kept = std::move(kept), marks = std::move(marks)]() mutable {
      pending->answer(std::move(kept), std::move(marks));
    });
  });
  return TRUE;
}

void free_bridge(gpointer data, GClosure*) { delete static_cast<Bridge*>(data); }

}  // namespace

void install_command_bridge(WebKitUserContentManager* content, WebKitWebView* view, std::string label,
                            app::CommandRouter router) {
  std::string frame_key = common::new_random_token();  // a new key at each start
  std::string source = bridge_script(frame_key);
  UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());

  auto* bridge = new Bridge{std::move(frame_key), std::make_shared<ViewRef>(view), std::move(label), std::move(router)};
  std::string signal = std::string("script-message-with-reply-received::") + bridge_message_handler;
  g_signal_connect_data(content, signal.c_str(), G_CALLBACK(on_message), bridge, free_bridge, GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler_with_reply(content, bridge_message_handler, nullptr);
  serve_handed_off_answers(webkit_web_view_get_context(view));
  // A page that goes away reads none of the answers kept for it, nor those still to come for it. It
  // goes when the next load commits: until then it still runs (and a load that fails leaves it), and
  // every call after that comes from the new one.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_COMMITTED) begin_page_load();
                   }),
                   nullptr);
}

}  // namespace corvala::host
