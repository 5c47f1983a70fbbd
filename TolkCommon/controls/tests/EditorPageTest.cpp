/*
 * Drives editor pages through tooltips, F1 help, completion and their small state flags. The
 * fixture binds variables to an XML document and replaces the help launcher and the message box
 * with recorders, so a test reads launched and boxes instead of opening windows. Tooltip text is
 * first checked as a plain rule, then through a page's controls, then for its wrapping. The
 * launcher, the hook and the Mirl switch outlive a test and are put back in TearDown.
 */
#include "TolkCommon/controls/EditorPage.h"

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <string>
#include <vector>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/EditorHelp.h"
#include "TolkCommon/controls/EditorStrings.h"
#include "TolkCommon/controls/EditorToolTips.h"
#include "TolkCommon/controls/ToolTipWidth.h"
#include "TolkCommon/controls/tests/TestPage.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkCommon/tests/XmlVariableFixture.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlInt.h"

namespace {

// Pages over the fixture document: Flow has a prompt and a schema tooltip,
// Count a prompt alone, Plain neither.
class EditorPageTest : public XmlVariableTest {
protected:
    void SetUp() override {
        XmlVariableTest::SetUp();
        Load();
        Bind();
        // Reads launchError at each launch, so a test can set it later and make the next launch
        // fail.
        m_previousLauncher = tolk::SetHelpLauncher([this](const std::string& path) {
            launched.push_back(path);
            return launchError;
        });
        m_previousHook = tolk::SetMessageBoxHook(
            [this](tolk::MessageBoxRequest& box) { boxes.push_back(box.title + ": " + box.text); });
    }
    // Both callbacks capture this fixture, so they must be replaced before it is destroyed.
    void TearDown() override {
        tolk::SetHelpLauncher(m_previousLauncher);
        tolk::SetMessageBoxHook(m_previousHook);
        EditorPage::SetMirlHelp(false);
        XmlVariableTest::TearDown();
    }

    HalvorXmlFloat flow{&m_document, "Pump", "Flow", nullptr};
    HalvorXmlInt count{&m_document, "Pump", "Count", nullptr};
    HalvorXmlFloat plain{&m_document, "Pump", "Plain", nullptr};
    std::vector<std::string> launched;
    std::vector<std::string> boxes;
    // Empty stands for a successful launch; other text is what the page shows in a message box.
    std::string launchError;

private:
    tolk::HelpLauncher m_previousLauncher;
    tolk::MessageBoxHook m_previousHook;
};

// The rows with flow show that presence and enabling outrank the variable: an absent or disabled
// control is handled with empty text although flow has a prompt. Id 0, the page itself, is the one
// case left unhandled.
TEST_F(EditorPageTest, ToolTipRule) {
    const std::string flowTip = "Enter Flow Rate:\nBetween 0.10 and 10.00\n(Flow of the pump)";
    struct Case {
        const char* name;
        unsigned id;
        bool present;
        bool enabled;
        HalvorXmlVariable* variable;
        bool handled;
        std::string text;
    } cases[] = {
        {"the page itself", 0, true, true, &flow, false, ""},
        {"no such control", 392, false, true, &flow, true, ""},
        {"disabled control", 392, true, false, &flow, true, ""},
        {"no variable: the string of the id", 493, true, true, nullptr, true,
         tolk::LoadEditorString(493)},
        {"no variable, no string", 392, true, true, nullptr, true, ""},
        {"variable without a prompt", 392, true, true, &plain, true, ""},
        {"prompt and schema tooltip", 392, true, true, &flow, true, flowTip},
        {"prompt alone", 393, true, true, &count, true, "Enter Count:\nBetween 1 and 10"},
    };
    for (const Case& c : cases) {
        tolk::ToolTipAnswer answer = tolk::EditorToolTip(c.id, c.present, c.enabled, c.variable);
        EXPECT_EQ(answer.handled, c.handled) << c.name;
        EXPECT_EQ(answer.text, c.text) << c.name;
    }
    // Without this the row for id 493 would also pass if the string were missing, as both sides
    // would be empty.
    EXPECT_FALSE(tolk::LoadEditorString(493).empty());
}

// Associate binds through the page and the page answers tooltips for its
// controls; only a page that ran the base's initialisation shows them.
TEST_F(EditorPageTest, TooltipsOfAssociatedControls) {
    for (bool baseHelp : {true, false}) {
        TestPage page(nullptr, baseHelp);
        page.InitDialog();
        page.Associate(&flow, TestPage::kFlow);
        // Ids listed after the 0 stay unbound, so kCheck has no association below.
        page.AssociateList(&count, {TestPage::kCount, TestPage::kDisabled, 0, TestPage::kCheck});
        EXPECT_EQ(HalvorXmlVariable::GetAssociation(page.Control(TestPage::kFlow)), &flow);
        EXPECT_EQ(HalvorXmlVariable::GetAssociation(page.Control(TestPage::kDisabled)), &count);
        EXPECT_EQ(HalvorXmlVariable::GetAssociation(page.Control(TestPage::kCheck)), nullptr);
        EXPECT_EQ(page.UsesBaseHelp(), baseHelp);
        // The answer is the same with and without the base's initialisation; that only decides
        // whether the tip is displayed. The disabled control is bound to count too, yet gets empty
        // text.
        EXPECT_EQ(page.ToolTipNotify(page.count).text, "Enter Count:\nBetween 1 and 10");
        EXPECT_EQ(page.ToolTipNotify(page.disabled).text, "");

        tolk::testing::QtWidgetTest::ShowActive(&page);
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), page.flow->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(page.flow, &event);
        EXPECT_EQ(QToolTip::isVisible(), baseHelp) << baseHelp;
        if (baseHelp) {
            EXPECT_EQ(QToolTip::text().toStdString(), page.ToolTipNotify(page.flow).text);
        }
        // The first round expects a tip and the second expects none, so a tip left over would
        // spoil the second.
        QToolTip::hideText();
    }
}

// Tooltip lines break between words at 250 pixels; a word wider than that
// keeps a line of its own, and the text's own line breaks stay.
TEST_F(EditorPageTest, ToolTipsAreAtMostTwoHundredFiftyPixelsWide) {
    const QFontMetrics metrics(QToolTip::font());
    // Wider than 400 pixels in whatever font is used: with a W of 9 pixels, 400 / 9 + 1 = 45
    // letters take 405.
    const QString longWord(400 / metrics.horizontalAdvance('W') + 1, 'W');
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"short", "Enter Flow:"},
        {"limits line kept", "Enter Flow:\nBetween 0.000 and 150.000"},
        {"long label",
         "The flow rate of the pump while the method runs, which the gradient table may change "
         "at each of its steps:\n(Between 0.000 and 150.000)"},
        {"one long word", "Name: " + longWord + " ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wrapped = tolk::WrapToolTipText(c.text, metrics);
        QString joined = wrapped;
        // Turning the breaks back into spaces must give the input again, so wrapping may replace a
        // space but not drop or add a character.
        EXPECT_EQ(joined.replace('\n', ' '), QString(c.text).replace('\n', ' '));
        EXPECT_GE(wrapped.count('\n'), c.text.count('\n'));
        for (const QString& line : wrapped.split('\n')) {
            // A line without a space is a single word, which cannot be broken and may exceed the
            // limit.
            if (line.contains(' ')) {
                EXPECT_LE(metrics.horizontalAdvance(line), tolk::kMaxToolTipWidth)
                    << line.toStdString();
            }
        }
        if (metrics.horizontalAdvance(c.text) <= tolk::kMaxToolTipWidth) {
            EXPECT_EQ(wrapped, c.text);
        }
    }
    // The label has one line break of its own, so more than one proves that wrapping added some.
    EXPECT_GT(tolk::WrapToolTipText(cases[2].text, metrics).count('\n'), 1);
    EXPECT_TRUE(tolk::WrapToolTipText(cases[3].text, metrics).split('\n').contains(longWord));
}

// F1 opens the console help at the default topic, which the page keeps.
TEST_F(EditorPageTest, HelpPathOfThePage) {
    TestPage page;
    tolk::testing::QtWidgetTest::ShowActive(&page);
    page.flow->setFocus();
    QTest::keyClick(page.flow, Qt::Key_F1);
    // The second press must give the same path as the first, which shows that the kept topic is
    // not extended or used up.
    QTest::keyClick(page.flow, Qt::Key_F1);
    const std::string expected =
        Home() + "/Help/en//tsnconsl.chm::" + std::string(tolk::kDefaultHelpTopic);
    EXPECT_EQ(launched, (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(page.m_strHelpTopicPath, tolk::kDefaultHelpTopic);

    // The switch is static and reaches a page that already exists. It prefixes both the console
    // file and the inner file, but a file named by the caller keeps its name.
    EditorPage::SetMirlHelp(true);
    launched.clear();
    page.TessanHelpInfoHandler("", "pumps", "a.htm");
    page.TessanHelpInfoHandler("own", "b.htm");
    EXPECT_EQ(launched, (std::vector<std::string>{
                            Home() + "/Help/en//mirltsnconsl.chm::/mirlpumps.chm::a.htm",
                            Home() + "/Help/en//own.chm::b.htm"}));
    EXPECT_TRUE(boxes.empty());

    // The launches so far returned empty text and raised no box; this one fails, and the text goes
    // into a box titled "error".
    launchError = "Cannot open the help file.";
    page.HelpInfoHandler();
    EXPECT_EQ(boxes, std::vector<std::string>{"error: Cannot open the help file."});

    // A page without the base's initialisation keeps F1 to itself.
    TestPage plainPage(nullptr, false);
    tolk::testing::QtWidgetTest::ShowActive(&plainPage);
    launched.clear();
    QTest::keyClick(plainPage.flow, Qt::Key_F1);
    EXPECT_TRUE(launched.empty());
}

// Each step runs only if the one before succeeded: a failed exchange stops before post, and a
// refused post stops before save. A page not yet initialised has nothing to complete, so it
// reports success without a call.
TEST_F(EditorPageTest, CompletionProtocol) {
    struct Case {
        bool initialized;
        bool exchangeFails;
        bool postValidates;
        bool result;
        std::vector<std::string> calls;
    } cases[] = {
        {false, false, true, true, {}},
        {true, true, true, false, {"exchange in"}},
        {true, false, false, false, {"exchange in", "post"}},
        {true, false, true, true, {"exchange in", "post", "save"}},
    };
    for (const Case& c : cases) {
        TestPage page;
        // Set directly, without InitDialog, so calls holds nothing but the steps of CompleteEdit.
        page.m_bInitialized = c.initialized;
        page.failExchange = c.exchangeFails;
        page.postValidates = c.postValidates;
        EXPECT_EQ(page.CompleteEdit(), c.result);
        EXPECT_EQ(page.calls, c.calls);
    }
}

TEST_F(EditorPageTest, OwnerModifiedBitsAndErrorFlag) {
    QDialog owner;
    TestPage page(&owner);
    EXPECT_EQ(page.GetParentDlg(), &owner);
    EXPECT_EQ(page.TemplateId(), 202u);
    EXPECT_EQ(page.GetModified(), 0u);
    // The flag sets or clears just the given bits: 0x5 set, 0x4 cleared leaves 0x1, and 0x8 set
    // gives 0x9.
    page.SetModified(0x5, true);
    page.SetModified(0x4, false);
    page.SetModified(0x8, true);
    EXPECT_EQ(page.GetModified(), 0x9u);
    EXPECT_FALSE(page.HasError());
    page.SetError(true);
    EXPECT_TRUE(page.HasError());
    // IsModified does not follow the bit mask, which is still 0x9 here.
    EXPECT_FALSE(page.IsModified());
    page.SetHelpTopic(17);
    EXPECT_EQ(page.HelpTopic(), 17u);
}

}  // namespace
