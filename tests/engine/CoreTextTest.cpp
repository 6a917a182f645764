#include <gtest/gtest.h>

#include <string>

#include "engine/core/Text.h"

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string decoded;
};

// Each byte that starts no valid sequence becomes one U+FFFD; what follows is read afresh.
const Utf8Case kCases[] = {
    {"ascii", "a/z", U"a/z"},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x89", U"\u00E9\u20AC\U0001F409"},
    {"largest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    {"overlong slash in two bytes", "\xC0\xAF", U"\uFFFD\uFFFD"},
    {"overlong slash in three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
    {"overlong in four bytes", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"high surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"low surrogate", "\xED\xBF\xBF", U"\uFFFD\uFFFD\uFFFD"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lone continuation byte", "a\x80z", U"a\uFFFDz"},
    {"five-byte lead", "\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"cut at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
    {"cut before an ascii letter", "\xE2\x82z", U"\uFFFD\uFFFDz"},
    {"nul kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
};

TEST(CoreText, DecodesStrictlyAndLossyAgrees) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::DecodeUtf8(c.bytes), c.decoded);
        // The lossy copy is the decoded text encoded again, byte for byte.
        EXPECT_EQ(engine::LossyUtf8(c.bytes), engine::EncodeUtf8(c.decoded));
    }
}

TEST(CoreText, EncodesOnlyScalarValues) {
    std::string out;
    for (char32_t c : {char32_t(0x7F), char32_t(0x80), char32_t(0x7FF), char32_t(0x800), char32_t(0xFFFF),
                       char32_t(0x10000), char32_t(0x10FFFF)}) {
        out.clear();
        engine::AppendUtf8(out, c);
        EXPECT_EQ(engine::DecodeUtf8(out), std::u32string(1, c)) << std::hex << uint32_t(c);
    }
    // A surrogate or a value past the last code point is never written as bytes no reader takes.
    EXPECT_EQ(engine::EncodeUtf8(std::u32string{char32_t(0xD800), char32_t(0x110000)}),
              "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
