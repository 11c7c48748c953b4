#pragma once

#include <array>
#include <cstdint>

namespace corvala::app {

// The window icon for windows that bring none of their own: 16 x 16 RGBA, 8 bits per channel, rows
// from the top; the same picture as the 16 x 16 application icon.
extern const std::array<std::uint8_t, 1024> default_window_icon;

}  // namespace corvala::app
