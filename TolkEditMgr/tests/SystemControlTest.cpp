// The registry-described fields without their windows: the descriptions as
// the registry holds them, the pairs and item lists, the field rectangle,
// the check of typed values and the visibility rules.
#include <gtest/gtest.h>

#include "TolkEditMgr/EditorSlots.h"
#include "TolkEditMgr/SystemControl.h"
#include "TolkEditMgr/tests/EditorFixture.h"

namespace editor_testing {
namespace {

// Only the test that reads descriptions from the registry needs this fixture. The others are plain
// TESTs on SystemControl values built by hand, so they depend on no stored state.
class SystemControlTest : public EditorFixture {};

// A comma counts only with text on both sides: ",20" and "10," give 0 and 0, not half a pair. Each
// side is read as far as it is a number, so "7x" is 7 and "a" is 0.
TEST(SystemControlPairs, APairIsReadOnlyWithACommaInsideIt) {
    struct Case {
        const char* text;
        int first, second;
    } cases[] = {{"10,20", 10, 20}, {"7x,3", 7, 3}, {",20", 0, 0},   {"10,", 0, 0},
                 {"10", 0, 0},      {"", 0, 0},     {"-4,9", -4, 9}, {"a,b", 0, 0}};
    for (const Case& c : cases) {
        const IntPair pair = ReadIntPair(c.text);
        EXPECT_EQ(pair.first, c.first) << c.text;
        EXPECT_EQ(pair.second, c.second) << c.text;
    }
    EXPECT_FLOAT_EQ(ReadFloatPair("0.5,2").first, 0.5f);
    EXPECT_FLOAT_EQ(ReadFloatPair("0.5,2").second, 2.0f);
    // Without a comma there is no pair, so the second number is 0 for floats as well.
    EXPECT_FLOAT_EQ(ReadFloatPair("0.5").second, 0.0f);
}

TEST(SystemControlItems, EmptyItemsAreSkippedAndTenAreKeptWhole) {
    // Leaving out empty items moves the later ones up: "b" gets index 1, not 2.
    EXPECT_EQ(SplitItems("a;;b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitItems(";a;"), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(SplitItems("").empty());
    const std::string longItem(80, 'x');
    std::string many = longItem;
    // Makes twelve items: the long one and the numbers 1 to 11. Ten are kept, so the last is "9"
    // and the items 10 and 11 are dropped.
    for (int i = 1; i < 12; ++i) many += ";" + std::to_string(i);
    const std::vector<std::string> items = SplitItems(many);
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0], longItem);
    EXPECT_EQ(items[9], "9");
}

TEST(SystemControlRectangle, TheOuterRectangleStartsOneUnitLeftOfAndAboveTheLocation) {
    SystemControl control;
    control.x = 10;
    control.y = 20;
    control.cx = 50;
    control.cy = 12;
    // Left is 10 - 1 = 9 and top 20 - 1 = 19, while right is 10 + 50 = 60 and bottom 20 + 12 = 32.
    // The rectangle is therefore one unit wider and higher than the size, 51 by 13.
    const UnitRect rect = FieldRectangle(control);
    EXPECT_EQ(rect.left, 9);
    EXPECT_EQ(rect.top, 19);
    EXPECT_EQ(rect.right, 60);
    EXPECT_EQ(rect.bottom, 32);
}

// The leading number of the text is compared with the range, both limits included, and then
// written back in the field's format: "7abc" becomes "7". An empty text is refused for a range of
// 1 to 10.
TEST(SystemControlCheck, IntAndFloatFieldsAreCheckedAgainstTheirRangeAndRewritten) {
    SystemControl volume;
    volume.dataType = "Int";
    volume.prompt = "Volume";
    volume.intMinimum = 1;
    volume.intMaximum = 10;
    SystemControl flow;
    flow.dataType = "Float";
    flow.prompt = "Flow";
    // The precision sets the decimals of the rewritten text and of the limits in the message. The
    // comparison comes before the rounding: 2.0001 would round to 2.00 but is refused.
    flow.precision = 2;
    flow.floatMinimum = 0.5f;
    flow.floatMaximum = 2.0f;
    SystemControl name;
    name.dataType = "String";
    struct Case {
        const SystemControl* control;
        const char* text;
        bool ok;
        const char* shown;  // rewritten text, or the message
    } cases[] = {
        {&volume, "10", true, "10"},
        {&volume, "1", true, "1"},
        {&volume, "7abc", true, "7"},
        {&volume, "11", false, "Volume Please enter a value between 1 and 10"},
        {&volume, "", false, "Volume Please enter a value between 1 and 10"},
        {&flow, "1.234", true, "1.23"},
        {&flow, "2", true, "2.00"},
        {&flow, "0.5", true, "0.50"},
        {&flow, "2.0001", false, "Flow Please enter a value between 0.50 and 2.00"},
        {&flow, "nan", false, "Flow Please enter a value between 0.50 and 2.00"},
    };
    for (const Case& c : cases) {
        // "nan" needs care: it is neither below the minimum nor above the maximum, so a check for
        // those two alone would accept it.
        const FieldCheck check = CheckFieldText(*c.control, c.text);
        EXPECT_EQ(check.ok, c.ok) << c.text;
        // A missing rewritten text shows up as "(none)" and fails the comparison instead of being
        // read while empty.
        EXPECT_EQ(c.ok ? check.rewritten.value_or("(none)") : check.message, c.shown) << c.text;
    }
    // A String field has no range. It passes without a rewritten text, which tells the caller that
    // there is nothing to replace.
    const FieldCheck text = CheckFieldText(name, "anything");
    EXPECT_TRUE(text.ok);
    EXPECT_FALSE(text.rewritten);
}

TEST(SystemControlVisibility, FalseHidesTheFieldOnlyAndARuleFollowsItsChoice) {
    SystemControl mode;
    mode.name = "Mode";
    mode.type = "Choice";
    SystemControl hidden;
    hidden.name = "Hidden";
    hidden.type = "Edit";
    hidden.visibility = "false";
    SystemControl volume;
    volume.name = "Volume";
    volume.type = "Edit";
    volume.visibility = "Mode=Prep";
    SystemControl odd;
    odd.name = "Odd";
    odd.type = "Edit";
    odd.visibility = "=Prep";
    const std::array<const SystemControl*, 4> fields{&mode, &hidden, &volume, &odd};

    // Field and labels are optional answers: true shows, false hides, and an empty one says
    // nothing. EXPECT_FALSE on them therefore checks that there is no answer, while hiding is
    // checked with == false. The rule "=Prep" names no field and gives none.
    auto showing = ApplyVisibilityRules(fields, {"Prep", "", "", ""});
    EXPECT_EQ(showing[0].field, true);
    EXPECT_FALSE(showing[0].labels);
    EXPECT_EQ(showing[1].field, false);
    EXPECT_FALSE(showing[1].labels);
    EXPECT_EQ(showing[2].field, true);
    EXPECT_EQ(showing[2].labels, true);
    EXPECT_FALSE(showing[3].field);

    // The choice no longer matches Mode=Prep, so the rule hides the labels together with the
    // field. A plain "false" hides the field and gives no answer for the labels.
    showing = ApplyVisibilityRules(fields, {"Analytical", "", "", ""});
    EXPECT_EQ(showing[2].field, false);
    EXPECT_EQ(showing[2].labels, false);

    // A rule naming a field without a window, or not a choice, does nothing.
    showing = ApplyVisibilityRules({nullptr, &hidden, &volume, nullptr}, {"Prep", "", "", ""});
    EXPECT_FALSE(showing[2].field);
    // The array holds pointers, so it sees this new rule. Hidden's text is empty and would match
    // the empty value, but Hidden is an Edit and a rule follows only a Choice.
    volume.visibility = "Hidden=";
    showing = ApplyVisibilityRules(fields, {});
    EXPECT_FALSE(showing[2].field);
}

TEST(SystemControlChoice, AValueSelectsByItsStoredItemFirst) {
    SystemControl mode;
    mode.choices = {"Prep", "Analytical", "B"};
    mode.storedItems = {"B", "A"};
    // "B" is the stored item of Prep at index 0 and also the shown text at index 2; the stored
    // item wins. "Analytical" is no stored item and is found by its shown text. "C" is neither and
    // gives no index.
    EXPECT_EQ(ChoiceIndexOf(mode, "B"), 0);
    EXPECT_EQ(ChoiceIndexOf(mode, "A"), 1);
    EXPECT_EQ(ChoiceIndexOf(mode, "Analytical"), 1);
    EXPECT_FALSE(ChoiceIndexOf(mode, "C"));
}

TEST_F(SystemControlTest, DescriptionsAreReadForTheSystemTypeWithoutWritingAnything) {
    PutText(kEditorSystemKey, "", "Prep");
    PutDword(kPrepTypeKey, "Header", 40);
    DescribeSystemControl("Prep", 1,
                          {{"Name", "Flow"},
                           {"Type", "Edit"},
                           {"Location", "10,20"},
                           {"Size", "50,12"},
                           {"DataType", "Float"},
                           {"Prompt", "Flow"},
                           {"Units", "mL/min"},
                           {"Default", "1.0"},
                           {"Validation", "0.5,2"}});
    // The registry counts the controls from 1 and LoadControl from 0, so this one is index 2.
    // Number 2 is left out on purpose: index 1 must load as a control without a window.
    DescribeSystemControl("Prep", 3,
                          {{"Name", "Mode"},
                           {"Type", "Choice"},
                           {"DataType", "String"},
                           {"Validation", "Prep;;Analytical"},
                           {"XMLValidation", "P;A"},
                           {"Visibility", "true"}});
    ASSERT_EQ(ReadSystemType(), "Prep");
    EXPECT_EQ(LoadHeader("Prep"), 40);
    EXPECT_EQ(LoadHeader(""), 0);

    const SystemControl flow = LoadControl("Prep", 0);
    EXPECT_EQ(flow.name, "Flow");
    EXPECT_TRUE(flow.MakesWindow());
    EXPECT_EQ(flow.x, 10);
    EXPECT_EQ(flow.cy, 12);
    // The description has no Precision, so this 1 is a default. It is used without being stored,
    // as the check for an absent value further down shows.
    EXPECT_EQ(flow.precision, 1);
    EXPECT_FLOAT_EQ(flow.floatMinimum, 0.5f);
    EXPECT_FLOAT_EQ(flow.floatMaximum, 2.0f);
    EXPECT_EQ(flow.units, "mL/min");
    EXPECT_EQ(flow.defaultValue, "1.0");

    // Validation is read according to the field: "0.5,2" was a range for the Float, here the text
    // is a list of items.
    const SystemControl mode = LoadControl("Prep", 2);
    // With the empty item skipped, Analytical is at index 1 and lines up with its stored item A.
    EXPECT_EQ(mode.choices, (std::vector<std::string>{"Prep", "Analytical"}));
    EXPECT_EQ(mode.storedItems, (std::vector<std::string>{"P", "A"}));

    EXPECT_FALSE(LoadControl("Prep", 1).MakesWindow());
    EXPECT_FALSE(LoadControl("", 0).MakesWindow());
    EXPECT_FALSE(StoredText(kPrepTypeKey + "\\Control1", "Precision"));
    EXPECT_FALSE(StoredText(kPrepTypeKey + "\\Control2", "Name"));

    // A system type that is no single key name describes nothing.
    PutText(kEditorSystemKey, "", "..\\Prep");
    EXPECT_EQ(ReadSystemType(), "");
    // The text contains a backslash and would lead to another key if it were joined to a path, so
    // LoadHeader refuses it as well.
    EXPECT_EQ(LoadHeader("..\\Prep"), 0);
}

}  // namespace
}  // namespace editor_testing
