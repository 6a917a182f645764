#pragma once
#include <string>
#include <string_view>

namespace engine {

// The one UTF-8 decoder for text from files, the network and the keyboard. Strict: overlong
// forms, surrogates and values beyond U+10FFFF are invalid, and each byte that does not start a
// valid sequence stands for one U+FFFD, so no input can fail.
std::u32string DecodeUtf8(std::string_view s);
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(const std::u32string& s);

// Text from bytes: valid UTF-8 kept, each invalid sequence replaced by U+FFFD.
std::string LossyUtf8(const std::string& bytes);

// At most `maxBytes` of `s` for a message (cut at a letter's boundary, "…" marking the cut),
// so a damaged line of megabytes never floods the log.
std::string Excerpt(std::string_view s, size_t maxBytes = 80);

}  // namespace engine
