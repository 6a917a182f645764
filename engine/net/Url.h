#pragma once
// Address helpers for web requests and downloaded files.
#include <string>
#include <string_view>

namespace engine {

// An absolute http or https address in proper form: scheme, "://", a host (name, IPv4 or
// [IPv6]), an optional port, then path, query and fragment made only of the characters an
// address may hold (others percent-escaped, escapes complete). No blanks, no control bytes.
bool IsWellFormedHttpUrl(std::string_view url);
// A well-formed address with the https scheme.
bool IsHttpsUrl(std::string_view url);
// The last segment of the address's path, unescaped, without query or fragment
// ("https://h/a/Text%20en.json?v=2" → "Text en.json"; "" when the path ends with "/").
// Escaped slashes, backslashes and control bytes stay escaped, so the result is safe to use
// as one file name.
std::string UrlFileName(std::string_view url);

}  // namespace engine
