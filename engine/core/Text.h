#pragma once
#include <string>

namespace engine {

// Text from bytes: valid UTF-8 kept, each invalid sequence replaced by U+FFFD.
std::string LossyUtf8(const std::string& bytes);

}  // namespace engine
