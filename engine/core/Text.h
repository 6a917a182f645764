#pragma once
#include <string>
#include <string_view>

namespace engine {

// Text from bytes: valid UTF-8 kept, each invalid sequence replaced by U+FFFD.
std::string LossyUtf8(const std::string& bytes);

// At most `maxBytes` of `s` for a message (cut at a letter's boundary, "…" marking the cut),
// so a damaged line of megabytes never floods the log.
std::string Excerpt(std::string_view s, size_t maxBytes = 80);

}  // namespace engine
