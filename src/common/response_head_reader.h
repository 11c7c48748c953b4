#pragma once
// How the HTTPS client reads a reply's head from the lines libcurl hands over, one call per line. Kept
// apart from the transfer so that the reader of these outside bytes can be exercised on its own.

#include <string_view>

#include "common/https_client.h"

namespace corvala::common {

enum class HeadLine { taken, completes_head };

// Reads one line as received (its CR LF included) into `head`: a status line starts the head again, so an
// interim 1xx head is forgotten; the empty line completes a head whose status is not 1xx; any other line
// is kept as a header line.
HeadLine read_head_line(ResponseHead& head, std::string_view line);

}  // namespace corvala::common
