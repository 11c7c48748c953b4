#include "lifecycle/browsing_data.h"

#include <memory>
#include <utility>

#include "export/one_shot.h"

namespace corvala::lifecycle {

std::expected<void, std::string> clear_browsing_data(const BrowsingDataAccess& access) {
  auto [sender, receiver] = exports::make_one_shot<BrowsingDataOutcome>();
  // Shared by the main-thread work and its completion: the channel closes once both are gone unanswered,
  // so the worker stops waiting when the main loop drops the work or the completion never comes.
  auto answer = std::make_shared<exports::OneShotSender<BrowsingDataOutcome>>(std::move(sender));
  const bool handed = access.run_on_main([answer, clear = access.clear_main_web_view]() mutable {
    clear([answer](BrowsingDataOutcome outcome) { answer->send(outcome); });
    answer.reset();
  });
  if (!handed) return std::unexpected(std::string(clearing_not_started_text));
  answer.reset();

  const auto outcome = receiver.receive_for(access.limit);
  if (outcome == BrowsingDataOutcome::cleared) return {};
  if (outcome == BrowsingDataOutcome::window_closed) return std::unexpected(std::string(window_closed_text));
  return std::unexpected(std::string(clearing_unconfirmed_text));
}

}  // namespace corvala::lifecycle
