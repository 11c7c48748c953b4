#include "backend/service_origin.h"

#include "build_settings.h"

#include <gtest/gtest.h>

namespace corvala::backend {
namespace {

constexpr const char* not_a_url = "服务地址未配置或无效";
constexpr const char* not_fixed_https = "服务必须配置为固定 HTTPS 地址";

struct AddressCase {
  const char* address;
  const char* base_address;  // nullptr: refused with `message`
  const char* message = nullptr;
};

class ServiceBaseUrlTable : public testing::TestWithParam<AddressCase> {};

TEST_P(ServiceBaseUrlTable, GivesTheNormalisedBaseOrTheMessage) {
  const AddressCase& c = GetParam();
  auto parsed = parse_service_base_url(c.address);
  if (c.base_address != nullptr) {
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->base_address(), c.base_address);
  } else {
    ASSERT_FALSE(parsed.has_value()) << parsed->base_address();
    EXPECT_EQ(parsed.error(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Addresses, ServiceBaseUrlTable,
                         testing::Values(AddressCase{"https://api.example.com/", "https://api.example.com/"},
                                         AddressCase{"https://api.example.com", "https://api.example.com/"},
                                         AddressCase{"https://API.Example.COM/", "https://api.example.com/"},
                                         AddressCase{"https://api.example.com:8443/", "https://api.example.com:8443/"},
                                         AddressCase{"https://api.example.com:443/", "https://api.example.com/"},
                                         AddressCase{"https://api.example.com/./", "https://api.example.com/"},
                                         AddressCase{"https://@api.example.com/", "https://api.example.com/"},
                                         AddressCase{"https://127.0.0.1/", "https://127.0.0.1/"},
                                         AddressCase{"https://4%2e0/", "https://4.0.0.0/"},
                                         AddressCase{"https://api.example.com/service/", nullptr, not_fixed_https},
                                         AddressCase{"https://api.example.com//", nullptr, not_fixed_https},
                                         AddressCase{"https://api.example.com/?", nullptr, not_fixed_https},
                                         AddressCase{"https://api.example.com/#", nullptr, not_fixed_https},
                                         AddressCase{"https://api.example.com/?a=1", nullptr, not_fixed_https},
                                         AddressCase{"https://user@api.example.com/", nullptr, not_fixed_https},
                                         AddressCase{"https://user:secret@api.example.com/", nullptr, not_fixed_https},
                                         AddressCase{"https://:secret@api.example.com/", nullptr, not_fixed_https},
                                         AddressCase{"http://api.example.com/", nullptr, not_fixed_https},
                                         AddressCase{"http://127.0.0.1/", nullptr, not_fixed_https},
                                         AddressCase{"wss://api.example.com/", nullptr, not_fixed_https},
                                         AddressCase{"mailto:someone@example.com", nullptr, not_fixed_https},
                                         AddressCase{"", nullptr, not_a_url},
                                         AddressCase{"api.example.com", nullptr, not_a_url},
                                         AddressCase{"/api/", nullptr, not_a_url},
                                         AddressCase{"https://", nullptr, not_a_url},
                                         AddressCase{"https://api.example.com:65536/", nullptr, not_a_url},
                                         AddressCase{"https://exa mple.com/", nullptr, not_a_url}));

TEST(ServiceBaseUrl, OriginCarriesAnExplicitPort) {
  auto parsed = parse_service_base_url("https://api.example.com:8443");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->origin(), "https://api.example.com:8443");
  EXPECT_EQ(parse_service_base_url("https://api.example.com/")->origin(), "https://api.example.com");
}

TEST(ServiceBaseUrl, TheConfiguredAddressIsAFixedHttpsAddress) {
  auto parsed = parse_service_base_url(configured_service_address());
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(parsed->host, build::service_host);
}

struct PathCase {
  const char* path;
  const char* url;  // nullptr: refused
};

class ApiPathTable : public testing::TestWithParam<PathCase> {};

TEST_P(ApiPathTable, JoinsAllowedPathsAndRefusesTheRest) {
  const ServiceBaseUrl base = *parse_service_base_url("https://api.example.com:8443/");
  const PathCase& c = GetParam();
  auto joined = validate_api_path(base, c.path);
  if (c.url != nullptr) {
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->url, c.url);
  } else {
    ASSERT_FALSE(joined.has_value()) << joined->url;
    EXPECT_EQ(joined.error(), "接口地址无效");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ApiPathTable,
    testing::Values(PathCase{"/api/x", "https://api.example.com:8443/api/x"},
                    PathCase{"/api//x", "https://api.example.com:8443/api//x"},
                    PathCase{"/api/Tasks-2/retry", "https://api.example.com:8443/api/Tasks-2/retry"},
                    PathCase{"/api/x?q=a_b.c%20", "https://api.example.com:8443/api/x?q=a_b.c%20"},
                    PathCase{"/api/x?", "https://api.example.com:8443/api/x?"},
                    PathCase{"/api/x?q=a b\"<>'", "https://api.example.com:8443/api/x?q=a%20b%22%3C%3E%27"},
                    PathCase{"/api/x?q=中", "https://api.example.com:8443/api/x?q=%E4%B8%AD"},
                    PathCase{"/api/x?q=a\tb ", "https://api.example.com:8443/api/x?q=ab"}, PathCase{"/api/", nullptr},
                    PathCase{"/api", nullptr}, PathCase{"/apix/y", nullptr}, PathCase{"/API/x", nullptr},
                    PathCase{"/api/a_b", nullptr}, PathCase{"/api/a.b", nullptr}, PathCase{"/api/%41", nullptr},
                    PathCase{"/api/中", nullptr}, PathCase{"/api/a b", nullptr}, PathCase{"/api/x#top", nullptr},
                    PathCase{"/api/x?q=#", nullptr}, PathCase{"/api/x?q=\\", nullptr}, PathCase{" /api/x", nullptr},
                    PathCase{"https://evil.example/api/x", nullptr}));

TEST(ApiPath, GivesThePathWithoutTheQuery) {
  auto joined = validate_api_path(*parse_service_base_url("https://api.example.com/"), "/api/task?id=1");
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->path, "/api/task");
}

}  // namespace
}  // namespace corvala::backend
