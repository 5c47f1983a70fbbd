// How the table grid reads cell texts as numbers and shows numeric cells, in
// the '.' locale and in one whose decimal separator is ','.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/tests/CommaLocale.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkEditMgr/grids/TableGridModel.h"
#include "TolkEditMgr/testsupport/SampleGrid.h"

namespace {

using TableGridNumbersTest = tolk::testing::TolkTest;

// Runs tables of cell texts through the grid's float, integer and is-it-a-number readers, then
// checks how stored values come back as cell text. Each row gives the expected return value
// together with what the output argument holds afterwards, so a change to either one shows up. The
// comma tests first create a CommaLocale and then call SetUpUserNumberFormat, and only after that
// read or show a number.
struct FloatCase {
    const char* text;
    const char* special;
    float specialValue;
    bool ok;
    float value;
};

void ExpectFloats(const FloatCase* begin, const FloatCase* end) {
    for (const auto* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->text);
        // No row expects -1, so a reader that leaves its output untouched is caught. A row that
        // expects false also expects 0, which means ParseFloat has to write the value even when it
        // fails.
        float value = -1;
        EXPECT_EQ(TableGridModel::ParseFloat(c->text, value, c->special, c->specialValue), c->ok);
        EXPECT_FLOAT_EQ(value, c->value);
    }
}

TEST_F(TableGridNumbersTest, ParseFloatReadsAsCDoes) {
    // The special text is matched exactly, case included, and yields specialValue. Other non-empty
    // text returns true with whatever leading number it has, or 0 when it has none. Overflow is
    // clamped: 1e999 gives FLT_MAX and -1e999 gives -FLT_MAX, while 1e-999 becomes 0.
    const FloatCase cases[] = {
        {"", nullptr, 0, false, 0},
        {"", "", 5, false, 0},
        {"Initial", "Initial", 0, true, 0},
        {"Initial", "Initial", 5, true, 5},
        {"initial", "Initial", 5, true, 0},  // not the special text: no digits
        {"1e3", nullptr, 0, true, 1000},
        {"2.5e3", nullptr, 0, true, 2500},
        {" -2.5xyz", nullptr, 0, true, -2.5f},
        {"+.5", nullptr, 0, true, 0.5f},
        {"1,5", nullptr, 0, true, 1},  // ',' is no decimal character here
        {"0x10", nullptr, 0, true, 0},
        {"inf", nullptr, 0, true, 0},
        {"nan", nullptr, 0, true, 0},
        {"1e999", nullptr, 0, true, FLT_MAX},
        {"-1e999", nullptr, 0, true, -FLT_MAX},
        {"1e-999", nullptr, 0, true, 0},
    };
    ExpectFloats(std::begin(cases), std::end(cases));
}

TEST_F(TableGridNumbersTest, ParseFloatTakesBothCharactersWithACommaLocale) {
    CommaLocale comma;
    // Runs after the CommaLocale exists, so that ',' is the user's decimal character for the rows
    // below. '.' must still be read as well. In the last row "-0,25e1" is -0.25 times 10, so -2.5.
    tolk::SetUpUserNumberFormat();
    const FloatCase cases[] = {
        {"1.5", nullptr, 0, true, 1.5f},
        {"1,5", nullptr, 0, true, 1.5f},
        {"-0,25e1", nullptr, 0, true, -2.5f},
    };
    ExpectFloats(std::begin(cases), std::end(cases));
}

TEST_F(TableGridNumbersTest, ParseIntReadsTheLeadingInteger) {
    struct Case {
        const char* text;
        const char* special;
        bool ok;
        int value;
    } const cases[] = {
        {"", nullptr, false, 0},         {"Initial", "Initial", true, 3},
        {"initial", "Initial", true, 0}, {" 42abc", nullptr, true, 42},
        {"-7.9", nullptr, true, -7},     {"99999999999", nullptr, true, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int value = -1;
        // The special value is 3 for the whole table. Reading stops at the first character that
        // cannot belong to an integer, so "-7.9" gives -7 without rounding, and a number too large
        // for an int is held at 2147483647.
        EXPECT_EQ(TableGridModel::ParseInt(c.text, value, c.special, 3), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

struct NumberCase {
    const char* text;
    bool number;
    const char* trimmed;
};

void ExpectNumbers(const NumberCase* begin, const NumberCase* end) {
    for (const auto* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->text);
        // IsNumber trims the string it is given in place, so it gets a copy, and the copy is then
        // compared with the trimmed text: " 12 " must come back as "12".
        std::string text = c->text;
        EXPECT_EQ(TableGridModel::IsNumber(text), c->number);
        EXPECT_EQ(text, c->trimmed);
    }
}

TEST_F(TableGridNumbersTest, IsNumberTakesSignDigitsAndOneDecimalCharacter) {
    // This check is stricter than ParseFloat in one way and looser in another. An exponent as in
    // "1e3" is refused although ParseFloat reads it as 1000, yet a lone "-" passes although it has
    // no digit.
    const NumberCase cases[] = {
        {"", false, ""},         {"   ", false, ""},        {"-", true, "-"},
        {" 12 ", true, "12"},    {"+1.5", true, "+1.5"},    {"1.", true, "1."},
        {"1..2", false, "1..2"}, {"1.2.3", false, "1.2.3"}, {"--1", false, "--1"},
        {"1-", false, "1-"},     {"inf", false, "inf"},     {"nan", false, "nan"},
        {"0x10", false, "0x10"}, {"1e3", false, "1e3"},     {"1 2", false, "1 2"},
    };
    ExpectNumbers(std::begin(cases), std::end(cases));
}

TEST_F(TableGridNumbersTest, IsNumberTakesOnlyTheUsersCharacter) {
    CommaLocale comma;
    tolk::SetUpUserNumberFormat();
    // Unlike ParseFloat, which takes both characters in this locale, IsNumber now refuses '.'. No
    // digit is needed before the decimal character: "-,5" passes.
    const NumberCase cases[] = {
        {"1.5", false, "1.5"},
        {"1,5", true, "1,5"},
        {"-,5", true, "-,5"},
    };
    ExpectNumbers(std::begin(cases), std::end(cases));
}

TEST_F(TableGridNumbersTest, CellTextShowsTheCellsDecimals) {
    SampleGrid grid;
    grid.Load({"1"});
    grid.SetCellValue(2, SampleGrid::kTime, "Initial");
    struct Case {
        unsigned row;
        unsigned column;
        const char* text;
    } const cases[] = {
        {1, SampleGrid::kFlow, "1.50"},  // one and a half at two decimals
        {1, SampleGrid::kA, "60.0"},       {1, SampleGrid::kCurve, "6"},  // no decimals: as stored
        {2, SampleGrid::kTime, "Initial"},                                // no number: as stored
        {3, SampleGrid::kTime, ""},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_TRUE(grid.GetCellText(c.row, c.column, text));
        EXPECT_EQ(text, c.text);
    }
    // A row past MaxRows makes GetCellText return false, and the caller's string must keep its old
    // content.
    std::string text = "kept";
    EXPECT_FALSE(grid.GetCellText(grid.MaxRows() + 1, SampleGrid::kTime, text));
    EXPECT_EQ(text, "kept");

    CommaLocale comma;
    tolk::SetUpUserNumberFormat();
    // The cell stores the text with its comma. Row 1 was loaded before the locale changed and now
    // shows "1,50", so the decimal character is chosen when the text is asked for and not when the
    // value is stored.
    grid.SetCellValue(2, SampleGrid::kFlow, "2,25");  // as a user typed it
    ASSERT_TRUE(grid.GetCellText(1, SampleGrid::kFlow, text));
    EXPECT_EQ(text, "1,50");
    ASSERT_TRUE(grid.GetCellText(2, SampleGrid::kFlow, text));
    EXPECT_EQ(text, "2,25");
    float value = 0;
    ASSERT_TRUE(grid.GetCellFloat(2, SampleGrid::kFlow, value));
    EXPECT_FLOAT_EQ(value, 2.25f);
}

}  // namespace
