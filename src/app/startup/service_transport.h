#pragma once
// How this build reaches the service and the update host.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "common/https_client.h"

namespace corvala::app {

// The variable through which the test build learns the loopback port the fake service listens on, so
// each test run takes a free port of its own.
inline constexpr const char* test_service_port_variable = "CORVALA_TEST_SERVICE_PORT";

// A loopback port written in decimal (1 to 65535), or why the text is not one.
std::expected<std::uint16_t, std::string> parse_test_service_port(std::string_view text);

// The system's trust store and DNS in a release build; in the test build, the fake service's CA and
// both hosts mapped to the fake service on loopback, at the port the environment names.
std::expected<common::TransportSettings, std::string> service_transport();

}  // namespace corvala::app
