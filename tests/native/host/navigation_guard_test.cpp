// The navigation guard in a real web view under a virtual display: what the view did once a page
// asked to go somewhere or to open a window (the addresses it showed, the windows WebKit asked it
// for) and the addresses handed to the browser, for each kind of request.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/assets/asset_serving.h"
#include "platform/host/navigation_guard.h"
#include "started_host.h"
#include "support/main_loop.h"

namespace corvala::host {
namespace {

using test::spin_until;
using test::started_host;

const std::string application_page = std::string(app::application_origin) + "/";

enum class Verdict { followed, refused, opened_in_browser };

struct Decision {
  WebKitPolicyDecisionType type;
  std::string address;
};

const char* address_of(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

struct GuardCase {
  const char* name;
  std::string page;    // the address the page was loaded under
  std::string action;  // the script the page runs
  WebKitPolicyDecisionType type;
  std::string address;  // what the page asks for
  Verdict verdict;
};

std::string click_link(const std::string& address, const std::string& target = "_self") {
  return "const link = document.createElement('a'); link.href = '" + address + "'; link.target = '" + target +
         "'; document.body.append(link); link.click();";
}

constexpr WebKitPolicyDecisionType navigation = WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION;
constexpr WebKitPolicyDecisionType new_window = WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;

const std::string statement = "https://statements.example/2024.pdf";

const GuardCase guard_cases[] = {
    {"LinkWithinTheApplication", application_page, click_link(application_page + "results/1"), navigation,
     application_page + "results/1", Verdict::followed},
    {"ScriptToAnotherSite", application_page, "location.href = 'https://elsewhere.example/';", navigation,
     "https://elsewhere.example/", Verdict::refused},
    {"LinkToAnotherSite", application_page, click_link("http://elsewhere.example/"), navigation,
     "http://elsewhere.example/", Verdict::refused},
    {"AnotherHostOnTheApplicationScheme", application_page, click_link("corvala://localhost.example/"), navigation,
     "corvala://localhost.example/", Verdict::refused},
    {"StatementLinkInANewWindow", application_page, click_link(statement, "_blank"), new_window, statement,
     Verdict::opened_in_browser},
    {"PlainHttpInANewWindow", application_page, click_link("http://statements.example/2024.pdf", "_blank"), new_window,
     "http://statements.example/2024.pdf", Verdict::refused},
    {"ApplicationPageInANewWindow", application_page, click_link(application_page + "results/1", "_blank"), new_window,
     application_page + "results/1", Verdict::refused},
    {"NewWindowAskedByAPageElsewhere", "https://elsewhere.example/", click_link(statement, "_blank"), new_window,
     statement, Verdict::refused},
};

// A context of the suite's own whose application scheme answers every address with an empty page, so
// that the view can load whatever page it is let go to.
WebKitWebContext* context_serving_the_scheme() {
  static WebKitWebContext* const context = [] {
    WebKitWebContext* made = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(
        made, "corvala",
        +[](WebKitURISchemeRequest* request, gpointer) {
          static constexpr char page[] = "<!doctype html><body></body>";
          GInputStream* body = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
          webkit_uri_scheme_request_finish(request, body, sizeof page - 1, "text/html");
          g_object_unref(body);
        },
        nullptr, nullptr);
    return made;
  }();
  return context;
}

class NavigationGuard : public testing::TestWithParam<GuardCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(started_host().has_value());
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_serving_the_scheme(), nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    watch_the_view();
  }
  void TearDown() override {
    if (window != nullptr) gtk_widget_destroy(window);
  }

  // Every address the view shows, every load that ends, and every window WebKit asks the view for
  // (none is made: a null view refuses it).
  void watch_the_view() {
    g_signal_connect(view, "notify::uri", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer self) {
                       static_cast<NavigationGuard*>(self)->shown.emplace_back(webkit_web_view_get_uri(view));
                     }),
                     this);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
                       if (event != WEBKIT_LOAD_FINISHED) return;
                       static_cast<NavigationGuard*>(self)->finished.emplace_back(webkit_web_view_get_uri(view));
                     }),
                     this);
    g_signal_connect(view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
                       static_cast<NavigationGuard*>(self)->windows.emplace_back(
                           webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
                       return static_cast<GtkWidget*>(nullptr);
                     }),
                     this);
  }

  [[nodiscard]] bool loaded(const std::string& address) {
    return spin_until([&] { return std::ranges::find(finished, address) != finished.end(); });
  }

  // The page, before the guard, which would refuse to load one from elsewhere.
  void load(const std::string& page) {
    webkit_web_view_load_html(view, "<!doctype html><body></body>", page.c_str());
    ASSERT_TRUE(loaded(page));
    shown.clear();
  }

  // The guard, after a recorder of every decision WebKit asks of the view.
  void guard() {
    g_signal_connect(
        view, "decide-policy",
        G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) {
          if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            static_cast<NavigationGuard*>(self)->decisions.push_back({type, address_of(decision)});
          }
          return FALSE;
        }),
        this);
    guard_navigation(view, [this](WebKitWebView* asking, const char* address) {
      EXPECT_EQ(asking, view);
      opened.emplace_back(address);
    });
  }

  // The first decision asked for `address`; once the loop is back here the guard has settled it.
  const Decision* decision_for(const std::string& address) {
    const Decision* found = nullptr;
    spin_until([&] {
      const auto asked = std::ranges::find(decisions, address, &Decision::address);
      if (asked != decisions.end()) found = &*asked;
      return found != nullptr;
    });
    return found;
  }

  // A script's answer from the page, asked once the loop has run what it held: WebKit acts on the
  // guard's decision through the loop and the page's process before that answer comes.
  [[nodiscard]] bool page_answered() {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    bool answered = false;
    webkit_web_view_evaluate_javascript(
        view, "0", -1, nullptr, nullptr, nullptr,
        +[](GObject*, GAsyncResult*, gpointer answered) { *static_cast<bool*>(answered) = true; }, &answered);
    return spin_until([&] { return answered; });
  }

  // After the guard's decision the page goes on to another page of the application; the address of
  // the next load to end, or empty. A navigation the decision let go is under way by then: it ends
  // first, or the page's going on cuts it short, which ends its load too.
  std::string next_page_after_going_on() {
    const std::string go = "location.href = '" + application_page + "after';";
    const std::size_t ended = finished.size();
    if (!page_answered()) return {};
    webkit_web_view_evaluate_javascript(view, go.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    return spin_until([&] { return finished.size() > ended; }) ? finished[ended] : std::string();
  }

  // Made once GTK has started.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::vector<Decision> decisions;
  std::vector<std::string> shown;     // the addresses the view showed, in turn
  std::vector<std::string> finished;  // the addresses whose load ended
  std::vector<std::string> windows;   // the addresses WebKit asked a new window for
  std::vector<std::string> opened;    // the addresses handed to the browser
};

TEST_P(NavigationGuard, LoadsOnlyTheApplicationAndHandsHttpsWindowsToTheBrowser) {
  const GuardCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(load(c.page));
  guard();

  webkit_web_view_evaluate_javascript(view, c.action.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);

  const Decision* decision = decision_for(c.address);
  ASSERT_NE(decision, nullptr) << "no decision was asked for " << c.address;
  EXPECT_EQ(decision->type, c.type);
  using Addresses = std::vector<std::string>;
  const std::string after = application_page + "after";
  const bool followed = c.verdict == Verdict::followed;
  if (followed) {
    ASSERT_TRUE(loaded(c.address));
  } else {
    ASSERT_EQ(next_page_after_going_on(), after);
  }

  // What the view showed: the address asked for where the guard let it go, else only the page after.
  EXPECT_EQ(shown, followed ? Addresses{c.address} : Addresses{after});
  EXPECT_EQ(windows, Addresses{});  // the application never opens a window of its own
  EXPECT_EQ(opened, c.verdict == Verdict::opened_in_browser ? Addresses{c.address} : Addresses{});
}

INSTANTIATE_TEST_SUITE_P(, NavigationGuard, testing::ValuesIn(guard_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvala::host
