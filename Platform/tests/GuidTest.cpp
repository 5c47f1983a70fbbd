/*
 * Checks the GUID helpers: writing and parsing the braced text form, refusing malformed text, and
 * creating new identifiers. A single sample value serves the text tests, both as the expected
 * result and as the value a failed parse must leave alone.
 */
#include <gtest/gtest.h>

#include <set>

#include "Platform/com/Guid.h"

namespace {

// All sixteen bytes differ, so swapped or misplaced bytes would show in the text.
constexpr GUID kSample = {
    0x1A2B3C4D, 0x5E6F, 0x7081, {0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09}};

TEST(Guid, TextFormRoundTrips) {
    EXPECT_EQ(tolk::GuidToString(kSample), "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}");
    EXPECT_EQ(tolk::GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    GUID parsed{};
    // Parsing takes lower-case digits, though writing gives upper case.
    ASSERT_TRUE(tolk::GuidFromString("{1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f809}", parsed));
    EXPECT_EQ(parsed, kSample);
}

TEST(Guid, MalformedTextIsRejectedAndLeavesTheValue) {
    const char* bad[] = {
        "",
        "1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809",     // no braces
        "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F80}",    // one digit short
        "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F8090}",  // one digit more
        "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F80G}",   // not hex
        "{1A2B3C4D+5E6F-7081-92A3-B4C5D6E7F809}",   // wrong separator
        "{1A2B3C4D-5E6F-7081-92A3B-4C5D6E7F809}",   // dash out of place
        " {1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}",  // text around it
    };
    for (const char* text : bad) {
        // Starting from a non-zero value exposes a parser that clears its output before it fails.
        GUID value = kSample;
        EXPECT_FALSE(tolk::GuidFromString(text, value)) << text;
        EXPECT_EQ(value, kSample) << text;
    }
}

TEST(Guid, NewGuidsAreDistinctVersionFourIdentifiers) {
    std::set<GUID> seen;
    for (int i = 0; i < 100; ++i) {
        GUID guid;
        ASSERT_EQ(CoCreateGuid(&guid), S_OK);
        // The top four bits of Data3 hold the version, 4. The top two bits of Data4[0] must be 10,
        // so that byte lies between 0x80 and 0xBF.
        EXPECT_EQ(guid.Data3 >> 12, 4);
        EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
    EXPECT_TRUE(IsEqualGUID(kSample, kSample));
    EXPECT_FALSE(IsEqualIID(kSample, GUID_NULL));
}

}  // namespace
