/*
 * Checks how numbers move between the edit controls of a dialog and XML variables with limits,
 * digits and alternate words. Each variable is associated with a control, and the exchange
 * functions find the variable through that control. Saving parses the typed text, checks it
 * against the limits, shows the number in its proper format and opens a message box when the entry
 * is refused; loading formats the number into the control. A hook catches the boxes, so the tests
 * can compare their texts and act while one is open.
 */
#include "TolkCommon/xml/HalvorXmlDataExchange.h"

#include <cfloat>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/tests/CommaLocale.h"
#include "TolkCommon/tests/FakeDialogControls.h"
#include "TolkCommon/tests/XmlVariableFixture.h"
#include "TolkCommon/xml/DataExchange.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlInt.h"

namespace {

// kUnbound gets a control but no variable, for the tests of that case.
enum Control : unsigned int { kFlow = 1, kPlain, kTemperature, kCount, kDelay, kUnbound };

// A dialog of fake edits bound to the fixture's number variables; the boxes
// shown are recorded (and `duringBox` runs while one is open).
class DataExchangeTest : public XmlVariableTest {
protected:
    void SetUp() override {
        XmlVariableTest::SetUp();
        Load();
        // "Off" stands for 0, a number below this variable's lower limit of 20, so the word has to
        // be accepted apart from the range.
        temperature.SetAlternateText("Off", "Off", 0.0f);
        delay.SetAlternateText("Off", "Off", 0);
        for (unsigned id : {kFlow, kPlain, kTemperature, kCount, kDelay, kUnbound}) {
            // The bare index is there for its side effect of creating the control, which Associate
            // is given below through the dialog.
            dialog.controls[id];
        }
        flow.Associate(&dialog, kFlow);
        plain.Associate(&dialog, kPlain);
        temperature.Associate(&dialog, kTemperature);
        count.Associate(&dialog, kCount);
        delay.Associate(&dialog, kDelay);
        // The hook captures the fixture, so TearDown has to put the previous one back before the
        // fixture goes away.
        m_previousHook = tolk::SetMessageBoxHook([this](tolk::MessageBoxRequest& box) {
            // Recorded before duringBox runs, so a box opened from inside it would come later in
            // the list.
            boxes.push_back(box.title + ": " + box.text);
            if (duringBox) duringBox();
        });
    }
    void TearDown() override {
        tolk::SetMessageBoxHook(m_previousHook);
        // The switch is not part of the fixture; without this line a test that turned validation
        // off would change the tests after it.
        DDX_HalvorXmlEnableValidation(true);
        XmlVariableTest::TearDown();
    }

    FakeComboBox& Edit(unsigned id) { return dialog.controls[id]; }

    HalvorXmlFloat flow{&m_document, "Pump", "Flow", nullptr};                // 0.1 to 10, 2 digits
    HalvorXmlFloat plain{&m_document, "Pump", "Plain", nullptr};              // no limits
    HalvorXmlFloat temperature{&m_document, "Pump", "Temperature", nullptr};  // 20 to 80, "Off"
    HalvorXmlInt count{&m_document, "Pump", "Count", nullptr};                // 1 to 10
    HalvorXmlInt delay{&m_document, "Pump", "Delay", nullptr};                // up to 600, "Off"
    FakeDialog dialog;
    std::vector<std::string> boxes;
    // Empty unless a test sets it, hence the check in the hook.
    std::function<void()> duringBox;

private:
    tolk::MessageBoxHook m_previousHook;
};

const std::string kNumeric = "Entry Error: Please enter a numeric value";
// The limits 0.1 and 10 appear with the two digits of the variable's own format.
const std::string kFlowRange =
    "Entry Error: Flow Rate: Please enter a value between 0.10 and 10.00";

// Saving exchanges of typed texts: what the caller's number becomes, what
// the control shows afterwards and which box explains a refused entry.
TEST_F(DataExchangeTest, SavingReadsChecksAndReformatsTheTypedText) {
    struct Case {
        const char* name;
        unsigned id;
        // In the 38-byte row the text is "1", 37 blanks and "9", 39 characters in all. The 9 lies
        // behind the part that is read, so the number is 1.
        std::string typed;
        float floatBefore;
        int intBefore;
        // FLT_MIN marks a float left blank. A number out of range, such as 12, still reaches the
        // caller and the box only reports it, while "abc" leaves the caller's number as it was.
        float floatAfter;
        // A fraction is cut off, not rounded: "3.9" gives 3. Blank integers differ from blank
        // floats, as they keep the number and show it again.
        int intAfter;
        std::string shown;
        std::vector<std::string> boxes;
        // Not a sign of a valid entry: 1 also comes back for refused texts and for 12. In this
        // table only the blank floats give 0.
        int result;
        int returnedTo;  // select-all and focus calls
    } cases[] = {
        {"alternate word in capitals", kTemperature, "OFF", 50, 0, 0, 0, "Off", {}, 1, 0},
        {"blanks, no lower limit", kPlain, "   ", 5, 0, FLT_MIN, 0, "0.00", {}, 0, 0},
        {"blanks under a lower limit", kFlow, "  ", 5, 0, FLT_MIN, 0, "0.00", {kFlowRange}, 0, 1},
        {"above the maximum", kFlow, "12", 5, 0, 12, 0, "12.00", {kFlowRange}, 1, 1},
        {"not a number keeps the number", kFlow, "abc", 3.5f, 0, 3.5f, 0, "abc", {kNumeric}, 1, 1},
        {"only 38 bytes are read",
         kFlow,
         "1" + std::string(37, ' ') + "9",
         5,
         0,
         1,
         0,
         "1.00",
         {},
         1,
         0},
        {"no check of the digits", kFlow, "1.239", 5, 0, 1.239f, 0, "1.24", {}, 1, 0},
        {"integer", kCount, " 7 ", 0, 3, 0, 7, "7", {}, 1, 0},
        {"empty integer keeps the number", kCount, "", 0, 4, 0, 4, "4", {}, 1, 0},
        {"integer word", kDelay, "off", 0, 30, 0, 0, "Off", {}, 1, 0},
        {"integer not a number", kCount, "x1", 0, 6, 0, 6, "x1", {kNumeric}, 1, 1},
        {"integer with a fraction", kCount, "3.9", 0, 1, 0, 3, "3", {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        FakeComboBox& edit = Edit(c.id);
        // Rows share controls, so the counts of an earlier row have to be cleared.
        edit.selectAllCount = edit.focusCount = 0;
        edit.text = c.typed;
        // True means saving, from the control to the number; false means loading.
        CDataExchange save(&dialog, true);
        int result;
        if (c.id == kCount || c.id == kDelay) {
            int value = c.intBefore;
            result = DDX_HalvorXmlInt(&save, static_cast<int>(c.id), value);
            EXPECT_EQ(value, c.intAfter);
        } else {
            float value = c.floatBefore;
            result = DDX_HalvorXmlFloat(&save, static_cast<int>(c.id), value);
            EXPECT_FLOAT_EQ(value, c.floatAfter);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(edit.text, c.shown);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(edit.selectAllCount, c.returnedTo);
        EXPECT_EQ(edit.focusCount, c.returnedTo);
        // The flag is up only while a box is open and must be down again after each exchange.
        EXPECT_FALSE(flow.AppError());
    }
}

// Loading formats the number with the user's separator; saving reads it.
TEST_F(DataExchangeTest, TheUsersDecimalSeparator) {
    // Stays in force until the end of the test body, so it covers both the formatting and the
    // parsing.
    CommaLocale comma;
    float value = 2.5f;
    CDataExchange load(&dialog, false);
    EXPECT_EQ(DDX_HalvorXmlFloat(&load, kFlow, value), 1);
    EXPECT_EQ(Edit(kFlow).text, "2,50");
    Edit(kFlow).text = "3,75";
    CDataExchange save(&dialog, true);
    EXPECT_EQ(DDX_HalvorXmlFloat(&save, kFlow, value), 1);
    EXPECT_FLOAT_EQ(value, 3.75f);
    EXPECT_TRUE(boxes.empty());
}

// While the box about a variable is open (its own loop may move the focus),
// a further set on its control changes nothing.
TEST_F(DataExchangeTest, ASetWhileTheBoxIsOpenDoesNothing) {
    std::vector<int> results;
    duringBox = [&] {
        EXPECT_TRUE(flow.AppError());
        // The nested call answers 1 like a set that worked, but the control keeps "12.00".
        results.push_back(SetHalvorXmlFloat(&Edit(kFlow), 5.0f));
        // This must not open a box: the hook would run duringBox again and the calls would nest
        // without end.
        HalvorXmlError(&flow, "second box");
    };
    EXPECT_EQ(SetHalvorXmlFloat(&Edit(kFlow), 12.0f), 1);
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_EQ(Edit(kFlow).text, "12.00");
    EXPECT_EQ(boxes, std::vector<std::string>{kFlowRange});
    EXPECT_FALSE(flow.AppError());
}

TEST_F(DataExchangeTest, WithValidationOffOnlyTextsThatAreNoNumberGetABox) {
    // TearDown turns validation on again.
    DDX_HalvorXmlEnableValidation(false);
    EXPECT_EQ(SetHalvorXmlFloat(&Edit(kFlow), 12.0f), 1);
    EXPECT_EQ(SetHalvorXmlInt(&Edit(kCount), 50), 1);
    EXPECT_EQ(Edit(kFlow).text, "12.00");
    EXPECT_EQ(Edit(kCount).text, "50");
    EXPECT_TRUE(boxes.empty());

    float value = 1;
    Edit(kFlow).text = "twelve";
    // The limits are not looked at now, but a text that cannot be read as a number still gets its
    // box and leaves the value alone.
    EXPECT_EQ(GetHalvorXmlFloat(&Edit(kFlow), value), 1);
    EXPECT_EQ(boxes, std::vector<std::string>{kNumeric});
    EXPECT_FLOAT_EQ(value, 1.0f);
}

// The text forms format what they load and hand back the formatted text;
// a refused entry leaves the caller's text.
TEST_F(DataExchangeTest, TextFormsExchangeTheNumbersText) {
    CDataExchange load(&dialog, false);
    CDataExchange save(&dialog, true);
    std::string text = "Off";
    EXPECT_EQ(DDX_HalvorXmlFloat(&load, kTemperature, text), 1);
    EXPECT_EQ(Edit(kTemperature).text, "Off");

    Edit(kTemperature).text = " 42.26 ";
    EXPECT_EQ(DDX_HalvorXmlFloat(&save, kTemperature, text), 1);
    // The text comes back trimmed and rounded to the one digit of this variable.
    EXPECT_EQ(text, "42.3");

    Edit(kTemperature).text = "warm";
    EXPECT_EQ(DDX_HalvorXmlFloat(&save, kTemperature, text), 1);
    EXPECT_EQ(text, "42.3");
    EXPECT_EQ(boxes, std::vector<std::string>{kNumeric});

    text = "7";
    EXPECT_EQ(DDX_HalvorXmlInt(&load, kCount, text), 1);
    EXPECT_EQ(Edit(kCount).text, "7");
    Edit(kDelay).text = "OFF";
    EXPECT_EQ(DDX_HalvorXmlInt(&save, kDelay, text), 1);
    // The word is handed back in the variable's spelling, not as typed.
    EXPECT_EQ(text, "Off");

    // A text the variable does not take loads as not set.
    text = "abc";
    EXPECT_EQ(DDX_HalvorXmlFloat(&load, kPlain, text), 0);
    // A control without a variable gives the same 0 on loading.
    EXPECT_EQ(DDX_HalvorXmlFloat(&load, kUnbound, text), 0);
}

// -1 brought into the limits replaces an invalid value.
TEST_F(DataExchangeTest, ValidateReplacesAnInvalidValue) {
    struct Case {
        unsigned id;
        float floatValue;
        int intValue;
        // 1 means the value was kept and 0 that it was replaced. For kFlow, 50 exceeds 10, and -1
        // raised to the lower limit gives 0.1; for kDelay, 700 exceeds 600, and -1 needs no
        // change.
        int result;
        float floatAfter;
        int intAfter;
    } cases[] = {
        {kFlow, 5, 0, 1, 5, 0},       // valid: kept
        {kFlow, 50, 0, 0, 0.1f, 0},   // the minimum
        {kPlain, 50, 0, 1, 50, 0},    // no limits
        {kCount, 0, 0, 0, 0, 1},      // the minimum
        {kDelay, 0, 700, 0, 0, -1},   // no minimum: -1 lies below the maximum
        {kUnbound, 0, 99, 1, 0, 99},  // no variable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        float floatValue = c.floatValue;
        int intValue = c.intValue;
        // The unbound control goes through the integer form, so only its integer columns count.
        if (c.id == kCount || c.id == kDelay || c.id == kUnbound) {
            EXPECT_EQ(ValidateHalvorXmlInt(&Edit(c.id), intValue), c.result);
        } else {
            EXPECT_EQ(ValidateHalvorXmlFloat(&Edit(c.id), floatValue), c.result);
        }
        EXPECT_FLOAT_EQ(floatValue, c.floatAfter);
        EXPECT_EQ(intValue, c.intAfter);
    }
    // Unlike setting a value, validating corrects it without telling the user.
    EXPECT_TRUE(boxes.empty());
}

// A control without a variable (or with one of the other kind) fails its
// own exchange and leaves the others going.
TEST_F(DataExchangeTest, AControlWithoutVariableFailsOnlyItself) {
    Edit(kUnbound).text = "5";
    float value = 2;
    // The Get and Set forms answer 0 when the control has no variable of their kind.
    EXPECT_EQ(GetHalvorXmlFloat(&Edit(kUnbound), value), 0);
    EXPECT_EQ(SetHalvorXmlFloat(&Edit(kUnbound), value), 0);
    EXPECT_EQ(SetHalvorXmlFloat(&Edit(kCount), value), 0);  // an integer variable

    CDataExchange save(&dialog, true);
    // The dialog form answers 1 here, keeps the caller's number although "5" was typed, and
    // selects the control and gives it the focus.
    EXPECT_EQ(DDX_HalvorXmlFloat(&save, kUnbound, value), 1);
    EXPECT_FLOAT_EQ(value, 2.0f);
    EXPECT_EQ(Edit(kUnbound).focusCount, 1);
    EXPECT_EQ(Edit(kUnbound).selectAllCount, 1);
    int missing = INT_MIN;
    // No control has the id 99, and then the answer is 0.
    EXPECT_EQ(DDX_HalvorXmlInt(&save, 99, missing), 0);

    Edit(kFlow).text = "4";
    // Uses the same exchange object as the failed calls, which shows that they did not stop it.
    EXPECT_EQ(DDX_HalvorXmlFloat(&save, kFlow, value), 1);
    EXPECT_FLOAT_EQ(value, 4.0f);
}

}  // namespace
