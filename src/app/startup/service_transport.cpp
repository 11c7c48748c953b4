/*
 * Chooses the transport settings: defaults in a release build, and in the test build a CA file
 * plus two host mappings to a loopback port read from the environment.
 */
#include "app/startup/service_transport.h"

#include <charconv>
#include <cstdlib>

#include "build_settings.h"
#include "common/try.h"

namespace corvala::app {

std::expected<std::uint16_t, std::string> parse_test_service_port(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign or leading space and stops at the first non-digit, so "80x" fails on
  // the end check; "70000" parses and fails on the range.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value == 0 || value > 65535) {
    return std::unexpected(std::string(test_service_port_variable) + " must be a port from 1 to 65535, not \"" +
                           std::string(text) + "\"");
  }
  return static_cast<std::uint16_t>(value);
}

std::expected<common::TransportSettings, std::string> service_transport() {
  // Returns before the environment is read, so the port variable has no effect in a release build.
  if constexpr (!build::test_build) return common::TransportSettings{};
  const char* port_text = std::getenv(test_service_port_variable);
  if (port_text == nullptr) {
    return std::unexpected(std::string("the test build needs ") + test_service_port_variable +
                           ", the loopback port of the fake service");
  }
  const std::uint16_t port = CORVALA_TRY(parse_test_service_port(port_text));
  common::TransportSettings transport;
  transport.ca_file = build::test_ca_file;
  for (const char* host : {build::service_host, build::update_host}) {
    transport.host_mappings.push_back({host, 443, "127.0.0.1", port});
  }
  return transport;
}

}  // namespace corvala::app
