/*
 * Checks how a float variable bound to an XML element mediates between a program and the
 * document's text: limits, digits, unit conversion, validation, messages and tool tips. The
 * variables are built on the fixture's document; after Load() they are expected to report what the
 * schema says. The tests then change one side, by assigning a variable or by SetText on the
 * document, and look at the other through a read or Text. A variable keeps its last value, its
 * factor and a pending override between steps, so the order of steps within a test matters.
 */
#include <cfloat>

#include "TolkCommon/tests/CommaLocale.h"
#include "TolkCommon/tests/FakeDialogControls.h"
#include "TolkCommon/tests/XmlVariableFixture.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlTable.h"

namespace {

// The float variables of the fixture's pump module.
class FloatTest : public XmlVariableTest {
protected:
    // The initialisers take the address of the inherited document, which the base class constructs
    // before these members and destroys after them.
    HalvorXmlFloat flow{&m_document, "Pump", "Flow", nullptr};                // 0.1 to 10, 2 digits
    HalvorXmlFloat offset{&m_document, "Pump", "Offset", nullptr};            // -5 to 5, signed
    HalvorXmlFloat plain{&m_document, "Pump", "Plain", nullptr};              // no limits
    HalvorXmlFloat temperature{&m_document, "Pump", "Temperature", nullptr};  // 20 to 80 or "Off"
    HalvorXmlFloat warmup{&m_document, "Pump", "Warmup", nullptr};            // union without id
};

TEST_F(FloatTest, SchemaGivesLimitsDigitsSignAndAlternateIdentifier) {
    Load();
    // In the limit columns -1 stands for an absent limit, as in the row for plain.
    struct Case {
        HalvorXmlFloat& variable;
        float minimum;
        float maximum;
        int precision;
        const char* display;  // of the value 3 (0 for the alternate value)
    } cases[] = {
        {flow, 0.1f, 10.0f, 2, "3.00"},         // fractionDigits
        {offset, -5.0f, 5.0f, 1, "+3.0"},       // scale; "[+-]" pattern
        {plain, -1.0f, -1.0f, 2, "3.00"},       // no facets: 2 digits
        {temperature, 20.0f, 80.0f, 1, "3.0"},  // limits of the union's number type
        {warmup, 20.0f, 80.0f, 1, "3.0"},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(c.variable.MinValue(), c.minimum) << c.variable.VariableName();
        EXPECT_FLOAT_EQ(c.variable.MaxValue(), c.maximum) << c.variable.VariableName();
        EXPECT_EQ(c.variable.Precision(), c.precision) << c.variable.VariableName();
        std::string text;
        // The result is not looked at: 3 lies below the lower limit of 20 for temperature and
        // warmup, and the text is expected to be filled all the same.
        c.variable.ValidateAndFormat(3.0f, text, false);
        EXPECT_EQ(text, c.display) << c.variable.VariableName();
    }
    // Without language resources the union's word has no text.
    float value = 7;
    // value starts at 7, so the -1 can only come from the call: the output is overwritten even
    // when there is no word.
    EXPECT_EQ(temperature.AlternateText(&value), nullptr);
    EXPECT_EQ(value, -1.0f);
}

TEST_F(FloatTest, ReadsAndWritesConvertUnitsAndHoldTheLimits) {
    Load();
    EXPECT_FLOAT_EQ(flow, 1.5f);
    EXPECT_TRUE(flow.WasParsed());

    flow = 12.0f;  // above the maximum
    EXPECT_EQ(Text("//Pump/Flow"), "10.00");
    flow = 0.01f;  // below the minimum
    EXPECT_EQ(Text("//Pump/Flow"), "0.10");

    // Reading multiplies by the factor and writing divides by it: the stored 1.50 reads as 1.50 x
    // 2 = 3, and 4 is stored as 4 / 2 = 2.00.
    flow.Localize(2.0f);  // caller's units are twice the document's
    SetText("//Pump/Flow", "1.50");
    EXPECT_FLOAT_EQ(flow, 3.0f);
    flow = 4.0f;
    EXPECT_EQ(Text("//Pump/Flow"), "2.00");

    // The reverse conversion for one access, without limits.
    flow.Localize(14.5f);
    // Reversed, a write multiplies: 3 x 14.5 = 43.50, which is kept although the maximum is 10.
    flow.OverrideLocalization(HalvorXmlVariable::LocalizeReverse);
    flow = 3.0f;
    EXPECT_EQ(Text("//Pump/Flow"), "43.50");
    flow = 87.0f;  // the mode lasted one access: this one converts to 6
    EXPECT_EQ(Text("//Pump/Flow"), "6.00");
    // An override covers one read as well: the stored 6 comes back as it is, and the read after it
    // gives 6 x 14.5 = 87.
    flow.OverrideLocalization(HalvorXmlVariable::LocalizeNone);
    EXPECT_FLOAT_EQ(flow, 6.0f);
    EXPECT_FLOAT_EQ(flow, 87.0f);

    // With a factor, a value equal to the document's last one is a new
    // value: it is converted and written, and an override is used up.
    flow.Localize(2.0f);
    flow = 4.0f;
    EXPECT_EQ(Text("//Pump/Flow"), "2.00");
    // The document already holds 2.00 here. Assigning 2 under the override leaves the text the
    // same but consumes the override, so the second 2 is divided and stored as 1.00. If the first
    // 2 were skipped as unchanged, the override would stay pending for a later access.
    flow.OverrideLocalization(HalvorXmlVariable::LocalizeNone);
    flow = 2.0f;
    EXPECT_EQ(Text("//Pump/Flow"), "2.00");
    flow = 2.0f;
    EXPECT_EQ(Text("//Pump/Flow"), "1.00");
}

TEST_F(FloatTest, UnchangedValuesAreNotWrittenAgain) {
    Load();
    plain = 4.0f;
    // SetText changes the document behind the variable, which still holds 4. The skip compares
    // with that held value and not with the text, so the 9 survives the second assignment.
    SetText("//Pump/Plain", "9");
    plain = 4.0f;
    EXPECT_EQ(Text("//Pump/Plain"), "9");
    // The switch is static and not tied to this variable, so it is set back at once; left off, it
    // would make later tests write where they expect a skip.
    HalvorXmlVariable::OptimizeAssignments = false;
    plain = 4.0f;
    HalvorXmlVariable::OptimizeAssignments = true;
    EXPECT_EQ(Text("//Pump/Plain"), "4.00");
}

TEST_F(FloatTest, UnsetMarkerReadsFromMissingElementsAndWritesAsANumber) {
    HalvorXmlFloat missing(&m_document, "Pump", "Missing", nullptr);
    Load();
    // FLT_MIN is the smallest normal positive float, not the most negative one. As a marker it
    // therefore acts like a value just above zero: it formats as 0.00 and counts as too small for
    // a positive lower limit.
    EXPECT_EQ(static_cast<float>(missing), FLT_MIN);
    EXPECT_FALSE(missing.WasParsed());
    // (Read first: a variable never read holds the marker already and skips
    // the write.)
    static_cast<void>(static_cast<float>(plain));
    plain = FLT_MIN;
    EXPECT_EQ(Text("//Pump/Plain"), "0.00");
    static_cast<void>(static_cast<float>(flow));
    flow = FLT_MIN;  // the lower limit is stored
    EXPECT_EQ(Text("//Pump/Flow"), "0.10");
    plain.ResetValue();
    EXPECT_EQ(plain.CurrentValue(), FLT_MIN);
}

TEST_F(FloatTest, AlternateTextStandsForItsValue) {
    Load();
    // The value 0 gets three spellings in the document: the two words given here and the
    // identifier Heater_0. Whichever is stored, the text shown is the first word.
    temperature.SetAlternateText("Off", "Aus", 0.0f);
    temperature.Localize(2.0f);
    for (const char* stored : {"Off", "Aus", "Heater_0"}) {
        SetText("//Pump/Temperature", stored);
        EXPECT_FLOAT_EQ(temperature, 0.0f) << stored;
        EXPECT_EQ(tolk::BstrToUtf8(temperature.CurrentStringValue()), "Off") << stored;
    }
    temperature = 50.0f;
    EXPECT_EQ(Text("//Pump/Temperature"), "25.0");
    // 0 is outside 20 to 80, but as the alternate value it is stored as the word.
    temperature = 0.0f;  // not held to the limits
    EXPECT_EQ(Text("//Pump/Temperature"), "Off");
    // From here on the identifier is stored in place of the word, so the document's text does not
    // depend on a language.
    m_document.SetLanguageIndependent(true);
    temperature = 50.0f;
    temperature = 0.0f;
    EXPECT_EQ(Text("//Pump/Temperature"), "Heater_0");

    // Assigned as text: the word in any of its forms, else a number in the
    // user's format.
    temperature = 50.0f;
    temperature = u"Aus";
    EXPECT_EQ(Text("//Pump/Temperature"), "Heater_0");
    // Numeric text is converted like an assigned number: 60 / 2 = 30.0.
    temperature = "60";
    EXPECT_EQ(Text("//Pump/Temperature"), "30.0");

    FakeComboBox box;
    temperature.ShowAlternateText(&box);
    EXPECT_EQ(box.deleteSelectedCount, 1);
    EXPECT_EQ(box.items, std::vector<std::string>{"Off"});
}

TEST_F(FloatTest, UsersDecimalSeparatorOnScreenAndThePointInTheDocument) {
    // The comma is in force before Load() and until the test ends. The schema's 0.1 must still be
    // read with a point, otherwise the tool tip's lower limit would not come out as 0,10.
    CommaLocale comma;
    Load();
    flow = 1.5f;
    EXPECT_EQ(Text("//Pump/Flow"), "1.50");
    EXPECT_EQ(tolk::BstrToUtf8(flow.CurrentStringValue()), "1,50");
    flow = u"2,5";
    EXPECT_EQ(Text("//Pump/Flow"), "2.50");
    EXPECT_FLOAT_EQ(flow, 2.5f);
    std::string tip;
    // With nullptr as the name, the tip uses the variable's own label.
    EXPECT_EQ(flow.GetToolTipText(tip, nullptr),
              "Enter Flow Rate:\nBetween 0,10 and 10,00\n(Flow of the pump)");
}

TEST_F(FloatTest, SignedValuesShowTheirSign) {
    Load();
    // An exact 0 gets a plus, while 1e-10, though above 0, has no digit left at one decimal and is
    // shown without a sign.
    struct Case {
        float value;
        const char* shown;
    } cases[] = {{0.0f, "+0.0"}, {3.0f, "+3.0"}, {-2.5f, "-2.5"}, {1e-10f, "0.0"}};
    for (const auto& c : cases) {
        std::string text;
        EXPECT_TRUE(offset.ValidateAndFormat(c.value, text, true));
        EXPECT_EQ(text, c.shown) << c.value;
    }
    std::string tip;
    EXPECT_EQ(offset.GetToolTipText(tip, "Offset"), "Enter Offset:\nBetween -5.0 and +5.0");
}

TEST_F(FloatTest, ValidationAtThePrecisionShown) {
    Load();
    temperature.SetAlternateText("Off", nullptr, 0.0f);
    // The cases fit cutting off the digits past the precision, not rounding them: 0.099 is refused
    // although it would round to 0.10, and 10.004 counts as 10.00 and passes. The unset marker
    // fails for flow, whose lower limit is above it, and passes for plain, which has no limits.
    // For temperature, 0 passes as the value of "Off".
    struct Case {
        HalvorXmlFloat& variable;
        float value;
        bool valid;
        const char* message;  // "" for none
    } cases[] = {
        {flow, 0.099f, false, "Flow Rate: Please enter a value between 0.10 and 10.00"},
        {flow, 0.1f, true, ""},
        {flow, 0.105f, true, ""},
        {flow, 10.004f, true, ""},  // beyond the limit only past the digits shown
        {flow, 10.01f, false, "Flow Rate: Please enter a value between 0.10 and 10.00"},
        {flow, -1.0f, false, "Flow Rate: Please enter a value between 0.10 and 10.00"},
        {flow, FLT_MIN, false, "Flow Rate: Please enter a value between 0.10 and 10.00"},
        {plain, FLT_MIN, true, ""},
        {plain, 1e30f, true, ""},
        {plain, -FLT_MAX, false, "Invalid entry"},
        {offset, -5.5f, false, ": Please enter a value between -5.0 and +5.0"},
        {temperature, 0.0f, true, ""},
        {temperature, 90.0f, false,
         "Heater: Please enter a value between 20.0 and 80.0 (or \"Off\")"},
    };
    for (const auto& c : cases) {
        // Each case gets an empty string, which a valid value must leave empty. The part before
        // the colon is the label, and it is empty for offset.
        std::string message;
        EXPECT_EQ(c.variable.IsValid(c.value, &message), c.valid)
            << c.variable.VariableName() << " " << c.value;
        EXPECT_EQ(message, c.message) << c.variable.VariableName() << " " << c.value;
    }
    // One limit only: strings 123 and 127.
    plain.SetRange(-1.0f, 5.0f);
    std::string message;
    EXPECT_FALSE(plain.IsValid(6, &message));
    EXPECT_EQ(message, ": Please enter a maximum value of 5.00");
    plain.SetRange(2.0f, -1.0f);
    EXPECT_FALSE(plain.IsValid(1, &message));
    EXPECT_EQ(message, ": Please enter a minimum value of 2.00");
}

TEST_F(FloatTest, TextsAreValidatedAsNumbersOrTheAlternateWord) {
    Load();
    temperature.SetAlternateText("Off", nullptr, 0.0f);
    std::string message;
    EXPECT_FALSE(flow.IsValid("abc", &message));
    EXPECT_EQ(message, "Please enter a numeric value");
    message.clear();
    // The word matches whatever the case of its letters. The message is filled although the text
    // is accepted, so the return value alone tells whether an entry is valid.
    EXPECT_TRUE(temperature.IsValid("OFF", &message));
    EXPECT_EQ(message, "Please enter a numeric value");
    EXPECT_TRUE(flow.IsValid("5", nullptr));
    EXPECT_FALSE(flow.IsValid("50", nullptr));
    EXPECT_FALSE(flow.IsValid("", nullptr));  // the unset marker below a lower limit
    EXPECT_TRUE(plain.IsValid("", nullptr));
}

TEST_F(FloatTest, ToolTipsNameTheLimits) {
    Load();
    temperature.SetAlternateText("Off", nullptr, 0.0f);
    plain.Label() = "Plain";
    std::string tip;
    // Without limits the tip is a single line; a limit adds a second. A name passed in the call,
    // such as "P" below, takes the place of the label.
    EXPECT_EQ(plain.GetToolTipText(tip, nullptr), "Enter Plain");
    EXPECT_EQ(temperature.GetToolTipText(tip, nullptr),
              "Enter Heater:\nBetween 20.0 and 80.0 (or \"Off\")");
    plain.SetRange(-1.0f, 5.0f);
    EXPECT_EQ(plain.GetToolTipText(tip, "P"), "Enter P:\nMaximum 5.00");
    plain.SetRange(0.5f, -1.0f);
    EXPECT_EQ(plain.GetToolTipText(tip, "P"), "Enter P:\nMinimum 0.50");
}

TEST_F(FloatTest, CompareAtThePrecision) {
    Load();
    // plain is not assigned in this test, so Compare has to fetch 1.004 from the document. At two
    // digits 1.004 and 1.001 both count as 1.00.
    SetText("//Pump/Plain", "1.004");
    EXPECT_EQ(plain.Compare(1.001f), 0);
    EXPECT_TRUE(plain == 1.001f);
    EXPECT_TRUE(plain > 0.99f);
    EXPECT_TRUE(plain < 2);
    EXPECT_TRUE(plain != 1.02f);
    plain.SetPrecision(7);
    // -2 is the result for operands that are neither equal nor put in order. At precision 7 it
    // comes back although 1.004 is greater than 1, and != holds even against 1.004; a text operand
    // gives it too.
    EXPECT_EQ(plain.Compare(1.0f), -2);
    EXPECT_TRUE(plain != 1.004f);
    EXPECT_EQ(plain.Compare(u"1"), -2);
}

// A table column addresses the cells of its rows through its handle.
class FlowColumnTable : public HalvorXmlTable {
public:
    // The base class is constructed before the flow member, so the column can be given this object
    // as its table. Variables outside a table pass nullptr there.
    explicit FlowColumnTable(HalvorXmlDocument* document)
        : HalvorXmlTable(document, "Pump", "GradientRow", "GradientTable"),
          flow(document, "Pump", "Flow", this) {}
    HalvorXmlFloat flow;
};

TEST_F(XmlVariableTest, FloatCellsOfValidAndInvalidRows) {
    FlowColumnTable table(&m_document);
    HalvorXmlFloat single(&m_document, "Pump", "Plain", nullptr);
    Load();
    // Rows count from 0 here but from 1 in the XPath expressions: flow[1] is
    // (//GradientRow/Flow)[2].
    EXPECT_TRUE(table.flow[1] == 2);
    table.flow.Localize(10.0f);  // cells are read and written without conversion
    EXPECT_FLOAT_EQ(table.flow[1], 2.0f);
    EXPECT_FLOAT_EQ(table.flow[0], 1.0f);
    table.flow[1] = 30.0f;  // no limit either
    EXPECT_EQ(Text("(//GradientRow/Flow)[2]"), "30.00");
    // There are two rows, so index 2 is not valid: a read gives the unset marker, and a write is
    // dropped without adding a row. Indexing a variable that has no table acts the same, and Plain
    // keeps its 7.
    EXPECT_EQ(static_cast<float>(table.flow[2]), FLT_MIN);
    table.flow[2] = 3.0f;
    EXPECT_EQ(table.GetRowCount(true, nullptr), 2);
    EXPECT_EQ(static_cast<float>(single[0]), FLT_MIN);
    single[0] = 3.0f;
    EXPECT_EQ(Text("//Pump/Plain"), "7");
    // The column itself now stands for the row indexed last.
    static_cast<void>(table.flow[0]);
    // Unlike its cells, the column applies the factor of 10; without the override 4 would be
    // divided to 0.4.
    table.flow.OverrideLocalization(HalvorXmlVariable::LocalizeNone);
    table.flow = 4.0f;
    EXPECT_EQ(Text("(//GradientRow/Flow)[1]"), "4.00");
}

}  // namespace
