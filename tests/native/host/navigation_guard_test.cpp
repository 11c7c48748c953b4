// The navigation guard in a real web view under a virtual display: every decision WebKit asks of the
// view for a page's navigation or new window is recorded as the guard left it, followed or refused,
// with the addresses it handed to the browser.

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
  bool followed = false;  // the guard let WebKit go on with it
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

class NavigationGuard : public testing::TestWithParam<GuardCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(started_host().has_value());
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
  }
  void TearDown() override {
    if (window != nullptr) gtk_widget_destroy(window);
  }

  void load(const std::string& page) {
    bool finished = false;
    const gulong handler =
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                           if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
                         }),
                         &finished);
    webkit_web_view_load_html(view, "<!doctype html><body></body>", page.c_str());
    ASSERT_TRUE(spin_until([&] { return finished; }));
    g_signal_handler_disconnect(view, handler);
  }

  // The guard between two recorders: the first sees every decision asked, the second only those the
  // guard let through, since a handler that settles a decision ends its signal.
  void guard() {
    g_signal_connect(
        view, "decide-policy",
        G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) {
          if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
          static_cast<NavigationGuard*>(self)->decisions.push_back({type, address_of(decision)});
          return FALSE;
        }),
        this);
    guard_navigation(view, [this](WebKitWebView* asking, const char* address) {
      EXPECT_EQ(asking, view);
      opened.emplace_back(address);
    });
    g_signal_connect(
        view, "decide-policy",
        G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType type, gpointer self) {
          if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            static_cast<NavigationGuard*>(self)->decisions.back().followed = true;
          }
          return FALSE;
        }),
        this);
  }

  // The first decision asked for `address`. A decision is recorded while its signal runs, so once the
  // loop is back here the guard has settled it.
  const Decision* decision_for(const std::string& address) {
    const Decision* found = nullptr;
    spin_until([&] {
      const auto asked = std::ranges::find(decisions, address, &Decision::address);
      if (asked != decisions.end()) found = &*asked;
      return found != nullptr;
    });
    return found;
  }

  // Made once GTK has started.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::vector<Decision> decisions;
  std::vector<std::string> opened;
};

TEST_P(NavigationGuard, FollowsOnlyTheApplicationAndHandsHttpsWindowsToTheBrowser) {
  const GuardCase& c = GetParam();
  load(c.page);  // before the guard, which would refuse to load a page from elsewhere
  guard();

  webkit_web_view_evaluate_javascript(view, c.action.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);

  const Decision* decision = decision_for(c.address);
  ASSERT_NE(decision, nullptr) << "no decision was asked for " << c.address;
  EXPECT_EQ(decision->type, c.type);
  EXPECT_EQ(decision->followed, c.verdict == Verdict::followed);
  const std::vector<std::string> to_browser =
      c.verdict == Verdict::opened_in_browser ? std::vector{c.address} : std::vector<std::string>{};
  EXPECT_EQ(opened, to_browser);
}

INSTANTIATE_TEST_SUITE_P(, NavigationGuard, testing::ValuesIn(guard_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvala::host
