/*
 * Checks the BSTR functions, the UTF-8 conversions and the CComBSTR wrapper. Two rules run through
 * the tests: a null string and an empty one are different pointers that count as equal in length
 * and comparison, and the length is stored rather than found by scanning, so embedded NULs
 * survive. Raw strings are freed by the test that allocated them, while a CComBSTR frees what it
 * still holds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/com/Bstr.h"
#include "Platform/com/CComBSTR.h"

namespace {

using namespace std::string_literals;

TEST(Bstr, NullAndEmptyAreDistinctButBothHaveLengthZero) {
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    for (BSTR text : {empty, static_cast<BSTR>(nullptr)}) {
        EXPECT_EQ(SysStringLen(text), 0u);
        EXPECT_EQ(SysStringByteLen(text), 0u);
    }
    SysFreeString(empty);
    SysFreeString(nullptr);
}

TEST(Bstr, LengthsComeFromThePrefixNotFromTheFirstNul) {
    struct Case {
        BSTR text;
        UINT chars;
        UINT bytes;
    } cases[] = {
        {SysAllocString(u"Zolan"), 5, 10},       {SysAllocStringLen(u"ab\0cd", 5), 5, 10},
        {SysAllocStringLen(nullptr, 3), 3, 6},   {SysAllocStringByteLen("abcd", 4), 2, 4},
        {SysAllocStringByteLen("abc", 3), 1, 3}, {SysAllocStringByteLen(nullptr, 0), 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.text, nullptr);
        EXPECT_EQ(SysStringLen(c.text), c.chars);
        EXPECT_EQ(SysStringByteLen(c.text), c.bytes);
        // The index rounds up to skip a half-filled character: for "abc", (3 + 1) / 2 = 2, since
        // character 1 holds 'c' and a padding byte. For 10 bytes it is 5.
        EXPECT_EQ(c.text[(c.bytes + 1) / 2], 0) << "a whole NUL character ends the string";
        SysFreeString(c.text);
    }
}

TEST(Bstr, OddByteLengthIsPaddedWithZeros) {
    BSTR text = SysAllocStringByteLen("xyz", 3);
    const char* bytes = reinterpret_cast<const char*>(text);
    // Six bytes are compared: three of text, one of padding and a two-byte terminator.
    EXPECT_EQ(std::memcmp(bytes, "xyz\0\0\0", 6), 0);
    SysFreeString(text);

    BSTR zeroed = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(std::u16string_view(zeroed, 4), std::u16string(4, u'\0'));
    SysFreeString(zeroed);
}

TEST(Bstr, ReAllocMayCopyFromTheStringItReplaces) {
    BSTR text = SysAllocString(u"configuration");
    // The source points into the string being replaced, so the text must be copied before the old
    // block is freed. Skipping the six characters of "config" leaves "uration".
    ASSERT_EQ(SysReAllocString(&text, text + 6), 1);
    EXPECT_EQ(std::u16string_view(text, SysStringLen(text)), u"uration");
    ASSERT_EQ(SysReAllocStringLen(&text, text, 3), 1);
    EXPECT_EQ(std::u16string_view(text, SysStringLen(text)), u"ura");
    EXPECT_EQ(SysReAllocString(nullptr, u"x"), 0);
    SysFreeString(text);
}

TEST(Bstr, Utf8RoundTripKeepsEmbeddedNuls) {
    // The literal is split after \xB0 because the C that follows is a hex digit and would be taken
    // into the escape. The s suffix keeps the text after the embedded NUL.
    BSTR text = tolk::BstrFromUtf8(
        "25 \xC2\xB0"
        "C\0end"s);
    // Nine UTF-16 characters from ten UTF-8 bytes: the degree sign takes two bytes but one
    // character, and the NUL counts as one.
    EXPECT_EQ(SysStringLen(text), 9u);
    EXPECT_EQ(tolk::BstrToUtf8(text),
              "25 \xC2\xB0"
              "C\0end"s);
    SysFreeString(text);
    EXPECT_EQ(tolk::BstrToUtf8(nullptr), "");
}

TEST(Bstr, VarBstrCmpIsCaseSensitiveAndTakesNullAsEmpty) {
    CComBSTR empty(""), idle("Idle"), upper("IDLE"), longer("Idle2");
    struct Case {
        BSTR left, right;
        // The order follows character codes: "IDLE" sorts before "Idle" because 'D' (0x44) is
        // below 'd' (0x64). A string that is a prefix of another sorts first.
        int32_t order;
    } cases[] = {
        {nullptr, empty, VARCMP_EQ}, {empty, nullptr, VARCMP_EQ}, {nullptr, nullptr, VARCMP_EQ},
        {idle, idle, VARCMP_EQ},     {upper, idle, VARCMP_LT},    {idle, upper, VARCMP_GT},
        {idle, longer, VARCMP_LT},   {nullptr, idle, VARCMP_LT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VarBstrCmp(c.left, c.right, LOCALE_USER_DEFAULT, 0), c.order)
            << tolk::BstrToUtf8(c.left) << " vs " << tolk::BstrToUtf8(c.right);
    }
}

TEST(CComBSTR, ConstructsFromEitherEncodingAndKeepsNullDistinct) {
    EXPECT_EQ(CComBSTR().m_str, nullptr);
    EXPECT_EQ(CComBSTR(static_cast<const char*>(nullptr)).m_str, nullptr);
    EXPECT_NE(CComBSTR("").m_str, nullptr);
    EXPECT_EQ(CComBSTR(u"\u00B0C").ToUtf8(),
              "\xC2\xB0"
              "C");
    EXPECT_EQ(CComBSTR("\xC2\xB0"
                       "C")
                  .Length(),
              2u);
    EXPECT_EQ(CComBSTR(std::string("Drevin_1")), u"Drevin_1");
    EXPECT_EQ(CComBSTR(3, u"abcdef"), "abc");
    // A length alone allocates that many characters, so 2 gives 4 bytes.
    EXPECT_EQ(CComBSTR(2).ByteLength(), 4u);
}

TEST(CComBSTR, OwnershipMovesThroughDetachAttachCopyAndMove) {
    CComBSTR a("Pexin_1");
    BSTR copy = a.Copy();
    EXPECT_NE(copy, a.m_str);
    BSTR raw = a.Detach();
    EXPECT_EQ(a.m_str, nullptr);
    // Attach() takes over the pointer itself without copying, so `raw` must not be freed
    // separately.
    a.Attach(raw);
    EXPECT_EQ(a.m_str, raw);

    CComBSTR b(a);
    EXPECT_NE(b.m_str, a.m_str);
    CComBSTR c(std::move(b));
    EXPECT_EQ(b.m_str, nullptr);
    EXPECT_EQ(c, a);

    BSTR out = nullptr;
    EXPECT_EQ(c.CopyTo(&out), S_OK);
    EXPECT_EQ(tolk::BstrToUtf8(out), "Pexin_1");
    EXPECT_EQ(c.CopyTo(nullptr), E_POINTER);

    c = copy;  // copies; `copy` stays ours
    SysFreeString(copy);
    SysFreeString(out);
    c.Empty();
    EXPECT_TRUE(!c);
}

TEST(CComBSTR, AppendJoinsTextIncludingItsOwn) {
    CComBSTR text;
    EXPECT_EQ(text.Append(u"Rivok"), S_OK);
    EXPECT_EQ(text.Append("_"), S_OK);
    EXPECT_EQ(text.Append(u'1'), S_OK);
    // The source is the very string that grows, so its seven characters must still be readable
    // while the result of 14 is built.
    text += text;
    EXPECT_EQ(text, "Rivok_1Rivok_1");
    // A null source with a nonzero count is refused, and the length checked next shows that the
    // text was left alone.
    EXPECT_EQ(text.Append(nullptr, 2), E_INVALIDARG);
    EXPECT_EQ(text.Length(), 14u);
}

TEST(CComBSTR, ComparisonTakesNullAsEmptyAndIsCaseSensitive) {
    EXPECT_EQ(CComBSTR(), CComBSTR(""));
    EXPECT_EQ(CComBSTR(), static_cast<LPCOLESTR>(nullptr));
    EXPECT_NE(CComBSTR("Idle"), CComBSTR("IDLE"));
    EXPECT_TRUE(CComBSTR("IDLE") < CComBSTR("Idle"));
    EXPECT_FALSE(CComBSTR("a") < CComBSTR("a"));
}

}  // namespace
