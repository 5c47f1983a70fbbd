// The host's edit program: one edit driven offscreen in this process (OK
// writes the file, Cancel leaves it, a missing file is a new method), and
// the program's command line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BuildTreePaths.h"
#include "Host/edit/EditSession.h"
#include "Platform/com/InprocServer.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace {

std::string ReadAll(const std::string& path) {
    // A file that cannot be opened gives an empty string, so a missing file shows up as a failed
    // comparison and not as an exception.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Registers the editor through the library's own DllRegisterServer, so that Run finds it by its
// ProgID, and keeps the default method's text as the starting point of the tests. The message box
// hook found at the start is put back at the end.
class EditSessionTest : public tolk::testing::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        SetInstrumentModelID("Zolan");
        ASSERT_TRUE(ProvideInstalledData());
        tolk::testing::FillSlot("Vordel1", "Drevin_1");
        void* entry = nullptr;
        ASSERT_EQ(tolk::FindInprocServerEntry(TolkEditMgr_PATH, "DllRegisterServer", entry), S_OK);
        ASSERT_EQ(reinterpret_cast<HRESULT (*)()>(entry)(), S_OK);
        m_previousBoxes = tolk::SetMessageBoxHook([](tolk::MessageBoxRequest&) {});
        std::string folder;
        GetXMLPath(folder);
        std::string name;
        GetDefaultXMLFileName(name, "Method", true);
        defaultMethod = ReadAll(folder + "/" + name);
    }
    void TearDown() override {
        tolk::SetMessageBoxHook(m_previousBoxes);
        QtWidgetTest::TearDown();
    }

    // Runs the session with a press on button `id` of the editor once it
    // is open; `error` must come back empty unless given.
    EditOutcome RunPressing(EditSession& session, unsigned int id, std::string* error = nullptr) {
        // Run blocks until the edit ends, so the press has to be queued before it. A zero timer
        // fires only from a running event loop, hence not before Run is called. Button 1 is OK and
        // 2 is Cancel.
        QTimer::singleShot(0, [id] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                // Matching by class name spares the test the header of the editor's dialog.
                if (window->inherits("MethodEditorDialog") && window->isVisible()) {
                    for (QPushButton* button : window->findChildren<QPushButton*>()) {
                        if (tolk::ControlId(button) == id) {
                            QTest::mouseClick(button, Qt::LeftButton);
                            return;
                        }
                    }
                }
            }
        });
        std::string said;
        const EditOutcome outcome = session.Run(said);
        if (error) {
            *error = said;
        } else {
            EXPECT_TRUE(said.empty()) << said;
        }
        return outcome;
    }

    std::string defaultMethod;

private:
    tolk::MessageBoxHook m_previousBoxes;
};

TEST_F(EditSessionTest, OkWritesTheEditedMethodAndCancelLeavesTheFile) {
    const std::string file = HomePath("method.xml");
    std::string text = defaultMethod;
    // The old element is 24 characters long: 9 for the opening tag, 5 for 10.00 and 10 for the
    // closing tag. A run time other than the default's shows later that the saved method came from
    // this file and not from a new method.
    text.replace(text.find("<RunTime>10.00</RunTime>"), 24, "<RunTime>5.00</RunTime>");
    // The unnamed stream closes at the end of the statement, so the text is on disk before a
    // session reads it.
    std::ofstream(file) << text;

    {
        EditSession session(file);
        EXPECT_EQ(RunPressing(session, 2), EditOutcome::Unchanged);
        EXPECT_EQ(ReadAll(file), text);
    }
    EditSession session(file);
    EXPECT_EQ(RunPressing(session, 1), EditOutcome::Saved);
    const std::string saved = ReadAll(file);
    // Nothing was changed in the dialog, yet the texts differ: OK writes what the editor returns,
    // not a copy of what it was given.
    EXPECT_NE(saved, text);
    EXPECT_NE(saved.find("5.00"), std::string::npos) << saved;
}

TEST_F(EditSessionTest, AWriteThatFailsLeavesTheOldMethodWholeAndSaysWhy) {
    const std::string file = HomePath("method.xml");
    const std::string old = defaultMethod;
    std::ofstream(file) << old;
    // Files of this process cannot grow beyond a few bytes: as on a full
    // disk, the write of the edited method fails part way.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, whose text "File too large" is expected below.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = previous;
    // Only the soft limit is lowered, so the process may raise it again without privileges. The
    // old method is already written and stays whole, as the limit stops growth only.
    tight.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    EditSession session(file);
    std::string error;
    const EditOutcome outcome = RunPressing(session, 1, &error);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // The signal is restored after the limit; the other way round, a write in between could still
    // end the process. Both come before the expectations, whose output might go to a file.
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_EQ(outcome, EditOutcome::Failed);
    EXPECT_NE(error.find("cannot write " + file + ": File too large"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(file), old);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(HomePath(""))) {
        // Adds 1 for each name that contains method.xml, so a leftover such as
        // .method.xml.tolk-host-edit-123 would make the count 2.
        files += entry.path().filename().string().find("method.xml") != std::string::npos;
    }
    EXPECT_EQ(files, 1u);  // no temporary file left beside it
}

// A method reached through a link is written where the link points, the
// link kept; a temporary file a killed edit left there is removed, and a
// user's file of a like name is not.
TEST_F(EditSessionTest, ALinkedMethodIsWrittenThroughItsLink) {
    std::filesystem::create_directory(HomePath("real"));
    const std::string target = HomePath("real/m5.xml");
    std::ofstream(target) << defaultMethod;
    // The link's relative target is resolved from the link's own folder, so it points to
    // real/m5.xml under the home folder.
    std::filesystem::create_symlink("real/m5.xml", HomePath("m5.xml"));
    // Gives the number of a process that has surely ended, to name the leftover as a killed edit
    // would. The child leaves by _exit so that it runs none of the test program's exit handlers.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    // Until it is waited for, an ended child still holds its process number and could pass for a
    // running one.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string leftover = HomePath("real/.m5.xml.tolk-host-edit-" + std::to_string(gone));
    // Same prefix, but "mine" is no process number, so the clean-up must pass it over.
    const std::string users = HomePath("real/.m5.xml.tolk-host-edit-mine");
    std::ofstream(leftover) << "half";
    std::ofstream(users) << "kept";

    EditSession session(HomePath("m5.xml"));
    EXPECT_EQ(RunPressing(session, 1), EditOutcome::Saved);
    EXPECT_TRUE(std::filesystem::is_symlink(HomePath("m5.xml")));
    EXPECT_NE(ReadAll(target), defaultMethod);
    EXPECT_NE(ReadAll(target).find("<ZolanMethod"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(ReadAll(users), "kept");
}

// A file that exists but is no method file is refused with the reason.
TEST_F(EditSessionTest, AFileThatCannotBeReadIsRefusedWithTheReason) {
    const struct {
        std::string file;
        std::string why;
    } cases[] = {{Home(), "it is a folder"}, {"/dev/zero", "it is not a regular file"}};
    // Run returns before it creates the editor, so no button press is queued here.
    for (const auto& c : cases) {
        EditSession session(c.file);
        std::string error;
        EXPECT_EQ(session.Run(error), EditOutcome::Failed);
        EXPECT_EQ(error, "cannot read " + c.file + ": " + c.why);
    }
}

TEST_F(EditSessionTest, AMissingFileIsANewMethodWrittenOnOk) {
    const std::string file = HomePath("new.xml");
    EditSession session(file);
    EXPECT_EQ(RunPressing(session, 1), EditOutcome::Saved);
    // The new method comes with the default run time, the same element the first test replaces.
    EXPECT_NE(ReadAll(file).find("<RunTime>10.00</RunTime>"), std::string::npos);
}

TEST_F(EditSessionTest, ANotRegisteredEditorFails) {
    void* entry = nullptr;
    // Takes back the registration made by SetUp. The method file does not exist, which counts as a
    // new method, so Run gets past the reading and fails at the editor.
    ASSERT_EQ(tolk::FindInprocServerEntry(TolkEditMgr_PATH, "DllUnregisterServer", entry), S_OK);
    ASSERT_EQ(reinterpret_cast<HRESULT (*)()>(entry)(), S_OK);
    EditSession session(HomePath("method.xml"));
    std::string error;
    EXPECT_EQ(session.Run(error), EditOutcome::Failed);
    EXPECT_NE(error.find("Halvor.ZolanEditMgr.1"), std::string::npos);
}

// Runs the real program without the fixture: each of these cases ends while main still reads its
// arguments, before the QApplication is made.
TEST(EditProgramTest, HelpAndBadArgumentsGiveTheirExitCodes) {
    struct Case {
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{}, 2},
        {{"--bogus"}, 2},
        {{"a.xml", "b.xml"}, 2},
    };
    for (const Case& c : cases) {
        QProcess program;
        program.start(TOLK_HOST_EDIT_PROGRAM, c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        const QByteArray out =
            c.exitCode == 0 ? program.readAllStandardOutput() : program.readAllStandardError();
        // Compares two truths: a refusal prints exactly one line on the error output, while the
        // help must print a number of lines other than one.
        EXPECT_EQ(out.count('\n') == 1, c.exitCode != 0) << out.toStdString();
    }
}

}  // namespace
