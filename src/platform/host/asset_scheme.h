#pragma once
// The private scheme that serves the embedded interface to the web view.

#include <functional>
#include <string_view>

#include <webkit2/webkit2.h>

#include "app/assets/asset_serving.h"

namespace corvala::host {

inline constexpr const char* asset_scheme = "corvala";

using AssetResponder = std::function<app::AssetAnswer(std::string_view url)>;

// Registers the scheme on the context as secure and CORS-enabled and answers its requests on the main
// thread with `respond`.
void register_asset_scheme(WebKitWebContext* context, AssetResponder respond);

}  // namespace corvala::host
