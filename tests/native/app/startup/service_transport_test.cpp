// The loopback port the test build reads from its environment to reach the fake service.

#include "app/startup/service_transport.h"

#include <gtest/gtest.h>

namespace corvala::app {
namespace {

TEST(TestServicePort, ReadsADecimalPort) {
  EXPECT_EQ(parse_test_service_port("1"), 1);
  EXPECT_EQ(parse_test_service_port("40123"), 40123);
  EXPECT_EQ(parse_test_service_port("65535"), 65535);
}

TEST(TestServicePort, RefusesWhatIsNotAPort) {
  for (const char* text : {"", "0", "65536", "-1", "+443", " 443", "443 ", "44x3", "0x1bb", "99999999999"}) {
    const auto port = parse_test_service_port(text);
    ASSERT_FALSE(port.has_value()) << '"' << text << '"';
    EXPECT_NE(port.error().find("CORVALA_TEST_SERVICE_PORT"), std::string::npos);
  }
}

}  // namespace
}  // namespace corvala::app
