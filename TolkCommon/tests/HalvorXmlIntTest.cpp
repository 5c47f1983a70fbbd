/*
 * Exercises integer variables bound to XML elements: conversion and rounding, limits, defaults,
 * alternate words, messages and table cells. After Load() a test assigns a variable and inspects
 * the stored text, or sets the text and reads the variable. Limits act on writes and on validation
 * but not on plain reads, and INT_MIN marks an unset value. The factor and the held value stay
 * with a variable from one step to the next, so steps cannot be reordered freely.
 */
#include <climits>

#include "Platform/text/Utf.h"
#include "TolkCommon/tests/XmlVariableFixture.h"
#include "TolkCommon/xml/HalvorXmlInt.h"
#include "TolkCommon/xml/HalvorXmlTable.h"

namespace {

// The integer variables of the fixture's pump module.
class IntTest : public XmlVariableTest {
protected:
    HalvorXmlInt count{&m_document, "Pump", "Count", nullptr};  // 1 to 10, default at the maximum
    HalvorXmlInt delay{&m_document, "Pump", "Delay", nullptr};  // up to 600 or "Off"
    HalvorXmlInt version{&m_document, nullptr, "Version", nullptr};
};

TEST_F(IntTest, SchemaGivesLimitsAndTheDefaultsTie) {
    Load();
    EXPECT_EQ(count.MinValue(), 1);
    EXPECT_EQ(count.MaxValue(), 10);
    EXPECT_EQ(count.Default(), -1);  // the tie applies when the type is (re)taken
    EXPECT_EQ(version.TypeName(), "CountType");
    EXPECT_EQ(delay.MinValue(), -1);
    EXPECT_EQ(delay.MaxValue(), 600);
    EXPECT_EQ(delay.AlternateText(nullptr), nullptr);  // no resources: no word

    // Until this call the default is -1, meaning none. Taking the type anew sets it to the type's
    // maximum: 10 here, and 50 for WideCountType below.
    EXPECT_TRUE(count.ChangeTypeName("CountType", false, false));
    EXPECT_EQ(count.Default(), 10);
    EXPECT_TRUE(count.ChangeTypeName("WideCountType", false, false));
    EXPECT_EQ(count.TypeName(), "WideCountType");
    EXPECT_EQ(count.MinValue(), 2);
    EXPECT_EQ(count.MaxValue(), 50);
    EXPECT_EQ(count.Default(), 50);
    count = 7;
    EXPECT_EQ(tolk::BstrToUtf8(count.CurrentStringValue()), "+7");  // "[-+]" pattern
    EXPECT_FALSE(count.ChangeTypeName("NoSuchType", false, false));
}

TEST_F(IntTest, ApplyingTheDefaultWritesOnlyIntoADefaultDocument) {
    Load();
    // The last argument asks for the default to be written into the element. It takes effect only
    // while the document is marked as initialized from defaults, so an ordinary document keeps its
    // 3.
    count.ChangeTypeName("CountType", false, true);
    EXPECT_EQ(Text("//Pump/Count"), "3");
    m_document.m_bInitializedFromDefaults = true;
    count.ChangeTypeName("CountType", false, true);
    EXPECT_EQ(Text("//Pump/Count"), "10");
}

TEST_F(IntTest, ReadsRoundTheFactorHalfUpAndReadLeadingDigits) {
    Load();
    // The text is read as a whole number up to the first character that does not fit, so 2.6 gives
    // 2, and text without digits gives 0. Then the factor is applied and halves are rounded
    // upward: 7 x 0.5 = 3.5 gives 4, but -7 x 0.5 = -3.5 gives -3, not -4. Results such as 0, 12
    // and -3 lie outside 1 to 10 and are returned as they are.
    struct Case {
        const char* stored;
        float factor;
        int read;
    } cases[] = {
        {"2.6", 1.0f, 2}, {"7", 0.5f, 4}, {"-7", 0.5f, -3},  {"5", 2.5f, 13},
        {"abc", 1.0f, 0}, {"", 1.0f, 0},  {"12x", 1.0f, 12},
    };
    for (const auto& c : cases) {
        SetText("//Pump/Count", c.stored);
        count.Localize(c.factor);
        EXPECT_EQ(static_cast<int>(count), c.read) << c.stored << " x " << c.factor;
    }
}

TEST_F(IntTest, WritesConvertRoundAndHoldTheLimits) {
    Load();
    static_cast<void>(static_cast<int>(count));
    // Writes divide by the factor, and the document never receives a value outside 1 to 10: -9 /
    // 1.5 = -6 is stored as 1.
    struct Case {
        int written;
        float factor;
        const char* stored;
    } cases[] = {
        {7, 2.0f, "4"},  // 3.5 rounds up
        {100, 1.0f, "10"},    {0, 1.0f, "1"},
        {INT_MIN, 1.0f, "1"},  // the unset marker stores the lower limit
        {-9, 1.5f, "1"},
    };
    for (const auto& c : cases) {
        count.Localize(c.factor);
        count = c.written;
        EXPECT_EQ(Text("//Pump/Count"), c.stored) << c.written << " / " << c.factor;
    }
    count.Localize(1.0f);
    count.OverrideLocalization(HalvorXmlVariable::LocalizeNone);
    count = 5;
    EXPECT_EQ(Text("//Pump/Count"), "5");
    // A reset brings back the unset marker, not 0 or the default.
    count.ResetValue();
    EXPECT_EQ(count.CurrentValue(), INT_MIN);
}

TEST_F(IntTest, LimitsAreShownInTheCallersUnits) {
    Load();
    count.SetRange(0, 200);
    count.Label() = "Speed";
    // The range is set in the document's units. With a factor of 2.5 the upper limit becomes 200 x
    // 2.5 = 500, while with 1.5 it is expected to stay at 200 and not to become 300.
    struct Case {
        float factor;
        const char* toolTip;
        int invalid;
        const char* message;
    } cases[] = {
        {2.5f, "Enter Speed:\nBetween 0 and 500", 501,
         "Speed: Please enter a value between 0 and 500"},
        {1.5f, "Enter Speed:\nBetween 0 and 200", 201,
         "Speed: Please enter a value between 0 and 200"},
    };
    for (const auto& c : cases) {
        count.Localize(c.factor);
        std::string tip;
        std::string message;
        EXPECT_EQ(count.GetToolTipText(tip, nullptr), c.toolTip);
        // invalid - 1 is the upper limit itself, which is still allowed.
        EXPECT_TRUE(count.IsValid(c.invalid - 1, nullptr));
        EXPECT_FALSE(count.IsValid(c.invalid, &message));
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(IntTest, MessagesAndToolTipsForEachKindOfLimit) {
    Load();
    delay.SetAlternateText("Off", nullptr, 0);
    delay.Label() = "Delay";
    std::string message;
    std::string tip;
    // The lower limit of -1 means none, so the text names the maximum alone and adds the word as a
    // further permitted entry.
    EXPECT_FALSE(delay.IsValid(700, &message));
    EXPECT_EQ(message, "Delay: Please enter a maximum value of 600 (or \"Off\")");
    EXPECT_EQ(delay.GetToolTipText(tip, nullptr), "Enter Delay:\nMaximum 600 (or \"Off\")");
    EXPECT_TRUE(delay.IsValid(0, &message));
    EXPECT_TRUE(delay.IsValid(INT_MIN, nullptr));  // no lower limit

    count.ChangeTypeName("WideCountType", false, false);  // signed, 2 to 50
    EXPECT_FALSE(count.IsValid(1, &message));
    EXPECT_EQ(message, "Count: Please enter a value between +2 and +50");
    EXPECT_EQ(count.GetToolTipText(tip, "N"), "Enter N:\nBetween +2 and +50");
    count.SetRange(3, -1);
    // 2.9 is not rounded to 3, which would pass.
    EXPECT_FALSE(count.IsValid(2.9f, &message));
    EXPECT_EQ(message, "Count: Please enter a minimum value of +3");
    EXPECT_EQ(count.GetToolTipText(tip, "N"), "Enter N:\nMinimum +3");
    count.SetRange(-1, -1);
    EXPECT_EQ(count.GetToolTipText(tip, "N"), "Enter N");

    // Unlike the limit messages, this one carries no label.
    EXPECT_FALSE(count.IsValid("abc", &message));
    EXPECT_EQ(message, "Please enter a numeric value");
    count.SetRange(1, 10);
    EXPECT_TRUE(count.IsValid("5.7", nullptr));  // the whole part counts
    EXPECT_FALSE(count.IsValid("", nullptr));
    EXPECT_TRUE(delay.IsValid("oFF", nullptr));
}

TEST_F(IntTest, AlternateTextFromTheLanguageResources) {
    // Both tables give the identifier Heater_0 a word. The user's "Off" is the one shown and
    // stored; the native "Aus" is recognised when it is read or assigned.
    HalvorXmlResources user(true);
    HalvorXmlResources native(true);
    OpenResources(user, "user.xml",
                  R"(<R><Type name="OffWord"><Enum id="Heater_0" value="Off"/></Type></R>)");
    OpenResources(native, "native.xml",
                  R"(<R><Type name="OffWord"><Enum id="Heater_0" value="Aus"/></Type></R>)");
    m_document.SetResources(&user);
    m_document.SetNativeResources(&native);
    Load();
    int value = -5;
    // The word and its value 0 come from the schema and the resources here, without a call to
    // SetAlternateText.
    EXPECT_EQ(tolk::Utf16ToUtf8(delay.AlternateText(&value)), "Off");
    EXPECT_EQ(value, 0);
    for (const char* stored : {"Off", "Aus", "Heater_0"}) {
        SetText("//Pump/Delay", stored);
        EXPECT_EQ(static_cast<int>(delay), 0) << stored;
        EXPECT_EQ(tolk::BstrToUtf8(delay.CurrentStringValue()), "Off");
    }
    // The loop leaves delay holding 0, so assigning 0 at once would be skipped as unchanged and
    // the text would stay Heater_0. The 30 in between forces the write, and it does the same
    // before the assignment of "Aus" below.
    delay = 30;
    delay = 0;
    EXPECT_EQ(Text("//Pump/Delay"), "Off");
    m_document.SetLanguageIndependent(true);
    delay = 30;
    delay = u"Aus";
    EXPECT_EQ(Text("//Pump/Delay"), "Heater_0");
    // The resources are locals and are destroyed before the fixture's document, so its pointers to
    // them are cleared first.
    m_document.SetResources(nullptr);
    m_document.SetNativeResources(nullptr);
}

TEST_F(IntTest, CompareReadsTheValueNow) {
    Load();
    // count is not read or assigned after this, so Compare has to fetch the 4 itself.
    SetText("//Pump/Count", "4");
    EXPECT_EQ(count.Compare(4), 0);
    EXPECT_EQ(count.Compare(5), -1);
    // 3.9 is not rounded to 4, which would give 0. Text is not compared as a number: even "4"
    // gives -2.
    EXPECT_EQ(count.Compare(3.9f), 1);
    EXPECT_EQ(count.Compare(u"4"), -2);
    // A variable can also be created after Load(). Assigning it passes on its value, not its
    // element, so count stays bound to Count.
    HalvorXmlInt other(&m_document, "Pump", "Delay", nullptr);
    count = other;  // 120, held to the maximum
    EXPECT_EQ(Text("//Pump/Count"), "10");
}

class StepsColumnTable : public HalvorXmlTable {
public:
    // Passing this object as the table lets steps be indexed by row.
    explicit StepsColumnTable(HalvorXmlDocument* document)
        : HalvorXmlTable(document, "Pump", "GradientRow", "GradientTable"),
          steps(document, "Pump", "Steps", this) {}
    HalvorXmlInt steps;
};

TEST_F(XmlVariableTest, IntCellsOfValidAndInvalidRows) {
    StepsColumnTable table(&m_document);
    Load();
    table.steps.Localize(3.0f);
    EXPECT_EQ(static_cast<int>(table.steps[1]), 2);
    // A cell read gives the stored number, but Compare on a cell applies the column's factor, so
    // the two need different operands for the same row.
    EXPECT_EQ(table.steps[0].Compare(3), 0);  // through the column: 1 x 3
    table.steps[1] = 40;                      // neither converted nor held to the limits
    EXPECT_EQ(Text("(//GradientRow/Steps)[2]"), "40");
    // For integers a row that does not exist reads as 0 and not as INT_MIN, so the result looks
    // like a real value. A write there is dropped.
    EXPECT_EQ(static_cast<int>(table.steps[2]), 0);
    table.steps[2] = 5;
    EXPECT_EQ(table.GetRowCount(true, nullptr), 2);
    // A write of the value the column holds is skipped.
    HalvorXmlIntRef cell = table.steps[0];
    SetText("(//GradientRow/Steps)[1]", "9");
    // 3 is the first row's 1 times the factor 3, the value the column holds. The skip looks at
    // that converted value and not at the cell's present text, so the 9 stays.
    cell = 3;
    EXPECT_EQ(Text("(//GradientRow/Steps)[1]"), "9");
}

}  // namespace
