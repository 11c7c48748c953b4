#pragma once
// Storage scopes: 64 lower-case hexadecimal digits of SHA-256 over a recipe text, one recipe per use.
//
// Address spellings taken from the parsed service address:
//   base_address - the normalised serialisation, always ending with "/" ("https://host/", "https://host:8443/");
//   origin       - the ASCII origin without trailing "/" ("https://host", port only when not the default).

#include <string>
#include <string_view>

namespace corvala::secure_store {

// "device-v1|" + application identifier + "|" + base address.
std::string derive_device_scope(std::string_view application_id, std::string_view base_address);

// "lifecycle-v1" NUL origin NUL "windows" NUL application identifier.
std::string derive_lifecycle_scope(std::string_view origin, std::string_view application_id);

// origin NUL platform NUL device identifier.
std::string derive_login_scope(std::string_view origin, std::string_view platform, std::string_view device_id);

// lifecycle scope NUL "account-proof-v1" NUL account identifier (as given, no trimming or case change).
std::string derive_proof_scope(std::string_view lifecycle_scope, std::string_view account_id);

}  // namespace corvala::secure_store
