/*
 * Checks how numbers are read from text, recognised and formatted under a chosen decimal
 * separator. Each test installs a locale through UserLocale and then calls the parser, the checker
 * or the formatter, whose results depend on that installed locale unless the invariant form is
 * asked for. The user's decimal character also depends on a set-up step: before it the point is
 * reported, whatever the locale says. Expected values are written out in tables, one row for each
 * input.
 */
#include <cfloat>
#include <string>

#include "Platform/locale/LocaleProvider.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/xml/HalvorXmlVariable.h"
#include "TolkCommon/xml/NumberText.h"

namespace {

// Installs a user locale whose decimal separator is `separator`.
class UserLocale {
public:
    // m_provider has to stay declared before m_installed: members are built in declaration order,
    // and the installation refers to the provider. Destruction runs in reverse, so the
    // installation ends while the provider still exists.
    explicit UserLocale(const char* separator)
        : m_provider(Make(separator)), m_installed(m_provider) {}

private:
    // Keeps the two separators different: "," gets "." for thousands, and anything else gets ",".
    static tolk::FixedLocaleProvider Make(const char* separator) {
        tolk::NumberFormat format;
        format.decimalSeparator = separator;
        format.thousandsSeparator = std::string(separator) == "," ? "." : ",";
        return tolk::FixedLocaleProvider(format);
    }
    tolk::FixedLocaleProvider m_provider;
    tolk::ScopedLocaleProvider m_installed;
};

using NumberTextTest = tolk::testing::TolkTest;

// Missing text, empty or null, yields FLT_MIN, which a caller can tell from a real zero, while
// text without digits such as "abc" yields 0. Of two signs the minus wins in "-+5". Under the
// comma locale "3.25" stops at the point and gives 3 when the parse is not invariant.
TEST_F(NumberTextTest, ToFloatReadsLikeTheDocumentVariables) {
    UserLocale comma(",");
    struct Case {
        const char* text;
        bool invariant;
        float expected;
    } cases[] = {
        {"", true, FLT_MIN},
        {nullptr, false, FLT_MIN},
        {"-+5", true, -5.0f},
        {"+5", true, 5.0f},
        {" 12.50", true, 12.5f},
        {"2.05", true, 2.05f},
        {"2.5e3", true, 2.005f},  // fraction "5e3": 5 over ten cubed
        {"1,000.5", true, 1.5f},  // a thousands separator ends the integer part's digits
        {".5", true, 0.5f},
        {"abc", true, 0.0f},
        {"-0.25", true, -0.25f},
        {"3,25", false, 3.25f},
        {"3.25", false, 3.0f},
        {"  -7,5", false, -7.5f},
        // Parts longer than an int holds still count digit by digit.
        {"0.1234567890123", true, 0.12345679f},
        {"12345678901.5", true, 12345678901.5f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(HalvorXmlVariable::ToFloat(c.text, c.invariant), c.expected)
            << (c.text ? c.text : "(null)") << " invariant " << c.invariant;
    }
}

// Each part is read up to its 59th character and no further.
TEST_F(NumberTextTest, ToFloatCutsLongPartsAt59Characters) {
    std::string longFraction = "1." + std::string(70, '5');
    EXPECT_FLOAT_EQ(HalvorXmlVariable::ToFloat(longFraction.c_str(), true), 1.5555556f);
    // The 7 is the 60th character of the integer part and is dropped, yet the parser still finds
    // the point and reads the fraction: 0.25, not 7.25.
    std::string digitPastTheCut = std::string(59, '0') + "7.25";
    EXPECT_FLOAT_EQ(HalvorXmlVariable::ToFloat(digitPastTheCut.c_str(), true), 0.25f);
    std::string fractionDigitPastTheCut = "3." + std::string(59, '0') + "9";
    EXPECT_FLOAT_EQ(HalvorXmlVariable::ToFloat(fractionDigitPastTheCut.c_str(), true), 3.0f);
}

// Passing the flag pointer also makes the check stricter: "1.2.3" fails with it and passes without
// it. Empty text, null and a lone sign count as numeric, but a leading blank does not, although
// ToFloat accepts one.
TEST_F(NumberTextTest, IsDecimalNumberWithAndWithoutTheSeparatorFlag) {
    struct Case {
        const char* separator;
        const char* text;
        bool withFlag;
        bool numeric;
        bool separatorFound;
    } cases[] = {
        {".", "", true, true, false},       {".", "-", true, true, false},
        {".", "1.2.3", true, false, true},  {".", "1.2.3", false, true, false},
        {".", " 1", true, false, false},    {".", "1e3", true, false, false},
        {".", "+1.5", true, true, true},    {".", "--1", true, false, false},
        {",", "1,5", true, true, true},     {",", "1.5", true, false, false},
        {".", nullptr, false, true, false},
    };
    for (const auto& c : cases) {
        UserLocale locale(c.separator);
        // Starts as the opposite of the expected answer, so the check passes only if the call
        // really writes the flag.
        bool found = !c.separatorFound;
        bool numeric = tolk::IsDecimalNumber(c.text, c.withFlag ? &found : nullptr);
        EXPECT_EQ(numeric, c.numeric) << (c.text ? c.text : "(null)") << " " << c.withFlag;
        if (c.withFlag) {
            EXPECT_EQ(found, c.separatorFound) << c.text;
        }
    }
}

// The first check needs a state in which no set-up has happened yet; a set-up carried over from
// another test would already give the comma.
TEST_F(NumberTextTest, DecimalCharIsThePointUntilTheFormatIsSetUp) {
    UserLocale comma(",");
    EXPECT_EQ(tolk::UserDecimalChar(), '.');
    EXPECT_EQ(HalvorXmlVariable::ToFloat("1.5", true),
              1.5f);  // the invariant parse needs no set-up
    EXPECT_EQ(tolk::UserDecimalChar(), '.');
    tolk::SetUpUserNumberFormat();
    EXPECT_EQ(tolk::UserDecimalChar(), ',');
    EXPECT_EQ(tolk::UserDecimalSeparator(), ",");
    {
        // Once set up, the character follows the installed locale without another set-up call,
        // both on entering this block and on leaving it.
        UserLocale point(".");
        EXPECT_EQ(tolk::UserDecimalChar(), '.');
    }
    EXPECT_EQ(tolk::UserDecimalChar(), ',');
}

TEST_F(NumberTextTest, FormatForUserShowsTheUsersSeparatorInNumbersOnly) {
    // Must come before `cases`, whose initializers already run FormatForUser.
    UserLocale comma(",");
    // Only converted floating-point values get the comma: the point inside the string "Flow 1.2"
    // stays. In "%*.*f" the arguments 7, 1 and 2.25 give "2,2" padded with four blanks to width 7.
    // With precision 0, 3.6 becomes "4" and has no separator to replace.
    struct Case {
        std::string formatted;
        const char* expected;
    } cases[] = {
        {tolk::FormatForUser("%s: between %s%0.*f and %s%0.*f", "Flow 1.2", "", 2, 0.1, "+", 2,
                             10.0),
         "Flow 1.2: between 0,10 and +10,00"},
        {tolk::FormatForUser("%+0.*f|%0.*f", 2, 0.0, 0, 3.6), "+0,00|4"},
        {tolk::FormatForUser("%d%% of %s%d", 50, "+", -3), "50% of +-3"},
        {tolk::FormatForUser("[%*.*f][%-6s][%5d]", 7, 1, 2.25, "ab", 42),
         "[    2,2][ab    ][   42]"},
        {tolk::FormatForUser("%ld %llu %zu %c %x", 7L, 8ULL, size_t{9}, 'z', 255u), "7 8 9 z ff"},
        {tolk::FormatForUser("%.1e %g %Lf", 1500.0, 0.5, 1.25L), "1,5e+03 0,5 1,250000"},
        {tolk::FormatForUser("%.*f", -1, 1.5), "1,500000"},  // a negative precision is none
        {tolk::FormatForUser("no numbers"), "no numbers"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.formatted, c.expected);
}

}  // namespace
