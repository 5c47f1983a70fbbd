#include <gtest/gtest.h>

#include <cstring>

#include "Platform/text/Utf.h"

namespace tolk {
namespace {

using namespace std::string_literals;

TEST(Utf, Utf8DecodesValidTextAndReplacesEachIllFormedSequence) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"Vordel_1", u"Vordel_1"},
        {"25 \xC2\xB0"
         "C",
         u"25 \u00B0C"},                                    // two-byte form
        {"\xE6\xB0\xB4", u"\u6C34"},                        // three-byte form
        {"\xF0\x9F\x98\x80", u"\U0001F600"},                // four bytes -> surrogate pair
        {"a\0b"s, u"a\0b"s},                                // embedded NUL kept
        {"\x80", u"\uFFFD"},                                // stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE6\xB0", u"\uFFFD"},                            // truncated at the end
        {"\xE6\xB0"
         "x",
         u"\uFFFDx"},                   // truncated, then text
        {"\xFF\xFE", u"\uFFFD\uFFFD"},  // bytes never valid
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << ::testing::PrintToString(c.utf8);
    }
}

TEST(Utf, Utf16EncodesValidTextAndReplacesLoneSurrogates) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"\u00B0\u6C34", "\xC2\xB0\xE6\xB0\xB4"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"x\0y"s, "x\0y"s},
        {std::u16string{0xD83D}, "\xEF\xBF\xBD"},  // high surrogate at the end
        {std::u16string{0xD83D, u'a'},
         "\xEF\xBF\xBD"
         "a"},                                                         // high surrogate, no low
        {std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << ::testing::PrintToString(c.utf8);
    }
}

TEST(Utf, NullPointersConvertToEmptyText) {
    EXPECT_EQ(Utf8ToUtf16(static_cast<const char*>(nullptr)), u"");
    EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}

TEST(Utf, CopyTextCutsAtWholeCharacters) {
    struct Case {
        const char* source;
        size_t size;
        const char* expected;
    };
    const Case cases[] = {
        {"abc", 4, "abc"},
        {"abcdef", 4, "abc"},
        {"ab\xC3\xA9", 4, "ab"},                // é would need bytes 3 and 4
        {"a\xE2\x82\xAC", 5, "a\xE2\x82\xAC"},  // € fits exactly
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
        {nullptr, 4, ""},
        {"abc", 1, ""},
    };
    for (const Case& c : cases) {
        char field[8];
        std::memset(field, 'x', sizeof field);
        CopyText(field, c.size, c.source);
        EXPECT_STREQ(field, c.expected) << c.size;
        EXPECT_EQ(field[c.size], 'x') << "wrote past the field";
    }
}

// A cut never leaves half a character behind.
TEST(Utf, TruncateUtf8KeepsWholeCharacters) {
    struct Case {
        std::string_view text;
        size_t maxBytes;
        std::string_view kept;
    } cases[] = {
        {"abcdefg", 5, "abcde"},
        {"abc", 5, "abc"},
        {"ab\xC3\xA9"
         "cd",
         3, "ab"},  // the accented letter is two bytes
        {"ab\xC3\xA9"
         "cd",
         4, "ab\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},  // two euro signs
        {"a\xFF"
         "b",
         2, "a\xFF"},  // a stray byte is a character of its own
        {"", 3, ""},
        {"abc", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TruncateUtf8(c.text, c.maxBytes), c.kept);
}

}  // namespace
}  // namespace tolk
