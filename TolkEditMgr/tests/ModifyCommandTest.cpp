// Modify through the control: the method goes to a Launch script through
// the temporary method file and comes back when the script ends with 0.
// The scripts are real processes that end at once (the waiting one waits
// for the test, at most about 2 s).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "TolkEditMgr/TempMethodFile.h"
#include "TolkEditMgr/tests/EditMgrFixture.h"

namespace editor_testing {
namespace {

// The tests press Modify in a real editor dialog and let a small shell script play the external
// program. Each one stores the script as Launch, opens an untitled method, presses the button and
// then looks at the dialog's method, its fields and the collected boxes. The temporary method file
// carries the data between dialog and script, and the exit code decides whether the file is read
// back. Its path is taken once in SetUp, because the scripts have it written into their text.
class ModifyCommandTest : public EditMgrFixture {
protected:
    void SetUp() override {
        EditMgrFixture::SetUp();
        PutDword(kEditorSystemKey, "ShowMode", 1);
        tempFile = TempMethodFilePath();
        // A fatal failure in SetUp keeps the test body from running, so no script is built around
        // an empty path.
        ASSERT_FALSE(tempFile.empty());
    }
    void SetLaunch(const std::string& program) { PutText(kEditorSystemKey, "Launch", program); }
    // An untitled method, opened with the installed default method.
    void OpenUntitled() {
        // A positive result is the cookie of an accepted edit. A failed ASSERT leaves just this
        // helper, and the calling test goes on.
        ASSERT_GT(Edit("Untitled", std::nullopt), 0);
        ASSERT_TRUE(Dialog());
        ASSERT_TRUE(Dialog()->Model().IsNewMethod());
    }
    ZolanMethod& Method() { return Dialog()->GetMethod(); }
    // No value means that the attribute is absent, which differs from an attribute holding "false"
    // or an empty text.
    std::optional<std::string> RootModified() {
        for (const tolk::XmlNode& attribute : Method().DomPtr().DocumentElement().Attributes()) {
            if (attribute.Name() == "modified") return attribute.Text();
        }
        return std::nullopt;
    }
    QWidget* Button(unsigned int id) { return tolk::FindControl(Dialog(), id); }
    std::string RunTimeField() {
        // The cast gives null for any other kind of widget and the next line uses it unchecked, so
        // kRunTime must name a line edit.
        auto* field = qobject_cast<QLineEdit*>(Button(MethodEditorDialog::kRunTime));
        return field->text().toStdString();
    }
    void ExpectEnabledAgain() {
        EXPECT_TRUE(Dialog()->isEnabled());
        EXPECT_TRUE(Button(MethodEditorDialog::kOk)->isEnabled());
        EXPECT_TRUE(Button(MethodEditorDialog::kModify)->isEnabled());
    }

    std::string tempFile;
};

TEST_F(ModifyCommandTest, AProgramEndingWithZeroGivesTheChangedMethodRebuiltFromSlotZero) {
    // The script rewrites the file in place. `[^<]*` stops at the end tag, so whatever run time
    // was written becomes 42.5, and `|` as the separator spares escaping the slash of the end tag.
    SetLaunch(Script("rewrites", "sed -i 's|<RunTime>[^<]*</RunTime>|<RunTime>42.5</RunTime>|' '" +
                                     tempFile + "'\nexit 0"));
    OpenUntitled();
    // The attribute must be absent at first, so that finding "true" later shows that Modify set
    // it.
    ASSERT_FALSE(RootModified());
    Press(MethodEditorDialog::kModify);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FLOAT_EQ(Method().RunTime, 42.5f);
    EXPECT_EQ(RunTimeField(), "42.50");
    EXPECT_EQ(Dialog()->Model().CurrentSlot(), 0);
    EXPECT_EQ(RootModified(), std::optional<std::string>("true"));
    EXPECT_FALSE(Dialog()->Model().IsNewMethod());
    ExpectEnabledAgain();
    // The run-time field shows the new run time: validating keeps it.
    EXPECT_NE(Validated().find("<RunTime>42.5</RunTime>"), std::string::npos);
}

// The script makes the same change as in the test before but ends with 2. The file therefore does
// hold 42.5, and the exit code alone keeps it out of the method.
TEST_F(ModifyCommandTest, AnotherExitCodeLeavesTheMethodAsItWas) {
    SetLaunch(Script("declines", "sed -i 's|<RunTime>[^<]*</RunTime>|<RunTime>42.5</RunTime>|' '" +
                                     tempFile + "'\nexit 2"));
    OpenUntitled();
    const float before = Method().RunTime;
    Press(MethodEditorDialog::kModify);
    EXPECT_FLOAT_EQ(Method().RunTime, before);
    EXPECT_FALSE(RootModified());
    EXPECT_TRUE(Dialog()->Model().IsNewMethod());
    EXPECT_TRUE(std::filesystem::exists(tempFile));
    ExpectEnabledAgain();
}

TEST_F(ModifyCommandTest, ABrokenFileKeepsTheMethodAndShowsTheError) {
    // The first text is not well-formed; the second is, but has the wrong root element. Both must
    // end in the same message and leave the method untouched.
    for (const std::string& written : {std::string("<ZolanMethod"), std::string("<Other/>")}) {
        SCOPED_TRACE(written);
        // The boxes collected in the first pass would otherwise be counted in the second.
        boxes.clear();
        SetLaunch(Script("breaks", "printf '%s' '" + written + "' > '" + tempFile + "'\nexit 0"));
        OpenUntitled();
        const std::string before = Dialog()->GetMethodXml();
        Press(MethodEditorDialog::kModify);
        EXPECT_EQ(Dialog()->GetMethodXml(), before);
        EXPECT_FALSE(RootModified());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(tempFile + " holds no method"), std::string::npos)
            << boxes[0].text;
        ExpectEnabledAgain();
    }
}

TEST_F(ModifyCommandTest, WithoutARootFolderNoFileIsWrittenAndTheProgramStillRuns) {
    // The marker file is the proof that the program ran, since nothing else changes in this case.
    const std::string ran = HomePath("ran");
    SetLaunch(Script("marks", "touch '" + ran + "'\nexit 0"));
    OpenUntitled();
    // A file left from earlier would look like one written by Modify. Removing a file that does
    // not exist is no error.
    std::filesystem::remove(tempFile);
    // Emptied only now: the method's data files stay where they are.
    PutText(InstrumentKey(""), "HTMLDirectory", "");
    Press(MethodEditorDialog::kModify);
    EXPECT_TRUE(std::filesystem::exists(ran));
    // `tempFile` still holds the path worked out in SetUp, before the folder was emptied.
    EXPECT_FALSE(std::filesystem::exists(tempFile));
    EXPECT_TRUE(boxes.empty());
    ExpectEnabledAgain();
}

TEST_F(ModifyCommandTest, WhileTheProgramRunsTheControlTakesNoOtherEdit) {
    const std::string go = HomePath("go");
    // The script looks for the file up to 200 times with 0.01 s between, about 2 s, so it ends
    // even if the host's calls never happen. Ending with 2 keeps the method from being read back.
    SetLaunch(Script("waits", "i=0; while [ ! -f '" + go +
                                  "' ] && [ $i -lt 200 ]; do sleep 0.01; i=$((i+1)); done\n"
                                  "exit 2"));
    OpenUntitled();
    MethodEditorDialog* dialog = Dialog();
    LONG nested = 0;
    std::string nestedXml;
    bool called = false;
    // Once the program runs (the dialog is disabled), the host calls.
    QTimer whileRunning;
    QObject::connect(&whileRunning, &QTimer::timeout, [&] {
        // Ticks that come before the program has started do nothing, and the timer tries again.
        if (dialog->isEnabled()) return;
        // Stopped before the nested calls, so that no further tick can repeat them if they process
        // events.
        whileRunning.stop();
        called = true;
        nested = Edit("Method1", DefaultMethodWith("", ""));
        nestedXml = Validated();
        // Written after both calls, so the script is still waiting while they are made. The
        // temporary stream closes at the end of the statement.
        std::ofstream(go) << "go";
    });
    whileRunning.start(0);
    Press(MethodEditorDialog::kModify);
    // If the timer never found the dialog disabled, the values below would be just their initial
    // ones.
    ASSERT_TRUE(called);
    EXPECT_EQ(nested, -4);
    EXPECT_EQ(nestedXml, "(null)");
    EXPECT_EQ(Dialog(), dialog);
    ProcessEvents();
    // The very call refused with -4 during the run is accepted once Modify has returned.
    EXPECT_EQ(Edit("Method1", DefaultMethodWith("", "")), lastCookie);
}

}  // namespace
}  // namespace editor_testing
