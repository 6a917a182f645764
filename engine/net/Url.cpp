/*
 * Checks http(s) addresses piece by piece and extracts a file name from their path, holding no
 * state between calls. IsWellFormedHttpUrl cuts the address at the first of "/?#": the part before
 * it yields user, host and port, the part after it path, query and fragment. Clean tests most
 * pieces against a set of extra characters suited to the piece, while GoodHost adds the host's own
 * rules. UrlFileName does not validate; it accepts any string and copies broken escapes as they
 * stand.
 */
#include "engine/net/Url.h"

#include <cctype>

namespace engine {

namespace {

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// may have for bytes of 0x80 and above.
bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool SubDelim(unsigned char c) {
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}
int Hex(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters allowed by `extra` besides unreserved, sub-delims and complete %XX escapes.
bool Clean(std::string_view s, std::string_view extra) {
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            // Both digits must lie inside the string: in "a%4" the '%' is at 1 and 1 + 2 reaches
            // the size 3, so the cut-off escape is refused.
            if (i + 2 >= s.size() || Hex(static_cast<unsigned char>(s[i + 1])) < 0 ||
                Hex(static_cast<unsigned char>(s[i + 2])) < 0)
                return false;
            i += 2;
        } else if (!Unreserved(c) && !SubDelim(c) &&
                   extra.find(static_cast<char>(c)) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// The part after "scheme://", or npos when the scheme is not http(s).
size_t AfterScheme(std::string_view url, bool* https) {
    // Only the address is lowered, so `p` must be given in lower case.
    auto starts = [&](std::string_view p) {
        if (url.size() < p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    if (starts("https://")) {
        if (https) *https = true;
        return 8;
    }
    if (starts("http://")) {
        if (https) *https = false;
        return 7;
    }
    return std::string_view::npos;
}

bool GoodHost(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        // The shortest literal that passes has two characters between the brackets, as in "[::]".
        if (host.size() < 4 || host.back() != ']') return false;
        for (char c : host.substr(1, host.size() - 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        return true;
    }
    // Clean would accept sub-delims such as '!' in a host, so this loop bars them first. It lets
    // '%' through, and Clean then checks that the escape is complete.
    for (char c : host)
        if (!Unreserved(static_cast<unsigned char>(c)) && c != '%') return false;
    return Clean(host, "") && host.front() != '.' && host.find("..") == std::string_view::npos;
}

}  // namespace

bool IsWellFormedHttpUrl(std::string_view url) {
    size_t at = AfterScheme(url, nullptr);
    if (at == std::string_view::npos) return false;
    std::string_view rest = url.substr(at);
    size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);

    // Splits at the last '@'. An earlier one stays in the user part, where Clean refuses it
    // because only ':' is allowed as an extra.
    if (size_t userEnd = authority.rfind('@'); userEnd != std::string_view::npos) {
        if (!Clean(authority.substr(0, userEnd), ":")) return false;
        authority = authority.substr(userEnd + 1);
    }
    std::string_view host = authority, port;
    size_t colon = authority.rfind(':');
    // A colon with a ']' after it belongs to an IPv6 literal, not to a port: "[::1]" has no port,
    // while "[::1]:80" splits into "[::1]" and "80".
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // At most five digits keep `value` at 99999 or below, so it cannot overflow before the
        // range check. A colon with nothing after it is refused.
        if (port.empty() || port.size() > 5) return false;
        long value = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 65535) return false;
    }
    if (!GoodHost(host)) return false;

    // The fragment is cut off before the query is looked for, since a '?' after '#' is part of the
    // fragment: "/a#b?c" has no query.
    size_t hash = tail.find('#');
    std::string_view beforeFragment = tail.substr(0, hash);
    if (hash != std::string_view::npos && !Clean(tail.substr(hash + 1), ":@/?")) return false;
    size_t q = beforeFragment.find('?');
    if (!Clean(beforeFragment.substr(0, q), ":@/")) return false;
    return q == std::string_view::npos || Clean(beforeFragment.substr(q + 1), ":@/?");
}

bool IsHttpsUrl(std::string_view url) {
    bool https = false;
    return IsWellFormedHttpUrl(url) && AfterScheme(url, &https) != std::string_view::npos && https;
}

std::string UrlFileName(std::string_view url) {
    size_t at = AfterScheme(url, nullptr);
    std::string_view rest = at == std::string_view::npos ? url : url.substr(at);
    if (at != std::string_view::npos) {
        size_t pathStart = rest.find_first_of("/?#");
        rest = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    }
    // The query goes before the last slash is sought, so "/a?x=b/c" gives "a" and not "c".
    rest = rest.substr(0, rest.find_first_of("?#"));
    size_t slash = rest.rfind('/');
    std::string_view segment = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    std::string out;
    for (size_t i = 0; i < segment.size(); ++i) {
        int hi = 0, lo = 0;
        // "%20" gives hi = 2 and lo = 0, hence 2 * 16 + 0 = 32, a blank. An incomplete or non-hex
        // escape fails the test and its '%' is copied like any other character.
        if (segment[i] == '%' && i + 2 < segment.size() &&
            (hi = Hex(static_cast<unsigned char>(segment[i + 1]))) >= 0 &&
            (lo = Hex(static_cast<unsigned char>(segment[i + 2]))) >= 0) {
            // Escaped separators and control bytes stay escaped: the name may become a file name.
            auto c = static_cast<unsigned char>(hi * 16 + lo);
            if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
                out.append(segment.substr(i, 3));
            else
                out.push_back(static_cast<char>(c));
            i += 2;
        } else {
            out.push_back(segment[i]);
        }
    }
    return out;
}

}  // namespace engine
