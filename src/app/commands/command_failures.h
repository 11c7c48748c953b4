#pragma once
// The command surface's own failure texts, one form each; the page shows them as they come.

#include <string>
#include <string_view>

namespace corvala::app {

// A name that no handler knows.
std::string command_not_found_text(std::string_view command);

// An argument that is missing, of the wrong JSON type or out of range.
std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view reason);

// The managed state asked for before the set-up has registered it.
std::string state_not_managed_text(std::string_view command, std::string_view key);

}  // namespace corvala::app
