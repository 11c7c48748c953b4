// The companion policy is compiled into the gateway; the interface keeps the part it reads (platform,
// sign-in roles, refusal text) as a constant. This reads the interface's source file and fails when
// that part differs from the gateway's document in any key or value.

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/companion_policy_text.h"

namespace corvala::backend {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The object literal of `export const NAME = { ... } as const;` as JSON: comment lines dropped, bare
// keys quoted, trailing commas removed. The policy's strings hold no colon, comma or brace that this
// could mistake for syntax.
nlohmann::json object_literal_as_json(const std::string& source) {
  const auto start = source.find('{', source.find("export const"));
  const auto end = source.rfind("} as const");
  if (start == std::string::npos || end == std::string::npos || end < start) return nullptr;
  std::string literal = source.substr(start, end - start + 1);
  literal = std::regex_replace(literal, std::regex(R"(^\s*//[^\n]*\n)", std::regex::multiline), "");
  literal = std::regex_replace(literal, std::regex(R"(([{,]\s*)([A-Za-z_][A-Za-z0-9_]*)\s*:)"), "$1\"$2\":");
  literal = std::regex_replace(literal, std::regex(R"(,(\s*[}\]]))"), "$1");
  return nlohmann::json::parse(literal, nullptr, /*allow_exceptions=*/false);
}

TEST(CompanionPolicyAgreement, TheInterfaceConstantIsTheGatewayDocument) {
  const nlohmann::json interface_policy = object_literal_as_json(read_file(CORVALA_COMPANION_POLICY_TS));
  ASSERT_FALSE(interface_policy.is_discarded()) << "the interface's policy constant does not read as a JSON object";
  ASSERT_TRUE(interface_policy.is_object()) << CORVALA_COMPANION_POLICY_TS;
  const nlohmann::json gateway_policy = nlohmann::json::parse(companion_policy_text);
  nlohmann::json gateway_part = nlohmann::json::object();
  for (const char* key : {"platform", "loginRoles", "unsupportedRoleMessage"}) {
    ASSERT_TRUE(interface_policy.contains(key)) << "the interface's policy constant lacks " << key;
    gateway_part[key] = gateway_policy.at(key);
  }
  EXPECT_EQ(interface_policy, gateway_part)
      << "differences (gateway -> interface): " << nlohmann::json::diff(gateway_part, interface_policy).dump();
}

}  // namespace
}  // namespace corvala::backend
