// The pump-system object's IZolan: the status detail and identify through
// the host operations, and the starts of the diagnostics programs beside the
// library, seen through a stand-in starter and the message-box hook.
#include <filesystem>

#include "BuildTreePaths.h"
#include "Platform/process/StartProgram.h"
#include "Platform/ui/MessageBox.h"
#include "TolkInstr/tests/VordelInstrFixture.h"

namespace tolk::testing {
namespace {

// Calls the IZolan side of a pump-system object and checks what comes of it: program starts,
// message boxes and status answers. No program is started and no box is shown, as RecordingStarter
// notes each argument list in m_started and the hook from SetUp collects the boxes in m_boxes.
// Both lists grow until a test clears them, and a starter is kept in a local variable for as long
// as it is needed. The IZolan calls made here answer S_OK even when they fail, so the tests judge
// them by these lists, the log and the status bytes.
class VordelScriptingTest : public VordelInstrTest {
protected:
    void SetUp() override {
        VordelInstrTest::SetUp();
        ConfigurePump();
        m_previousHook =
            SetMessageBoxHook([this](MessageBoxRequest& box) { m_boxes.push_back(box); });
    }
    void TearDown() override {
        // The hook points into this fixture, so the previous one goes back before m_boxes is
        // destroyed.
        SetMessageBoxHook(m_previousHook);
        VordelInstrTest::TearDown();
    }
    static CComPtr<IZolan> CreateZolan() {
        CComPtr<IInstrument> object = Create();
        CComPtr<IZolan> zolan;
        // The queried interface holds its own reference, which keeps the object alive when
        // `object` lets go on return.
        EXPECT_EQ(object->QueryInterface(IidOf<IZolan>(), reinterpret_cast<void**>(&zolan)), S_OK);
        return zolan;
    }
    // The program `name` beside the TolkInstr library.
    static std::string BesideLibrary(const char* name) {
        return (std::filesystem::path(TolkInstr_PATH).parent_path() / name).string();
    }
    // A starter that records what it was asked to start and answers `error`.
    ScopedProgramStarter RecordingStarter(std::error_code error = {}) {
        // `error` is captured by value because the starter is called long after this function has
        // returned.
        return ScopedProgramStarter(ScopedProgramStarter::ReportingStarter(
            [this, error](const std::vector<std::string>& arguments, const std::string& folder) {
                EXPECT_EQ(folder, "");
                m_started.push_back(arguments);
                return error;
            }));
    }

    MessageBoxHook m_previousHook;
    std::vector<MessageBoxRequest> m_boxes;
    std::vector<std::vector<std::string>> m_started;
};

TEST_F(VordelScriptingTest, IxtalDiagnosticsStartForPumpsOneToFourOnly) {
    CComPtr<IZolan> zolan = CreateZolan();
    ScopedProgramStarter starter = RecordingStarter();
    // Module numbers count from 0 but the program's argument counts from 1: 0 gives "-Vordel1" and
    // 3 gives "-Vordel4". The numbers 4 and -1 lie outside the range and start nothing, yet still
    // answer S_OK.
    for (LONG m : {0, 3, 4, -1}) EXPECT_EQ(zolan->startIxtalDiagnostics(m), S_OK);
    const std::string program = BesideLibrary("IxtalDiagnostics");
    EXPECT_EQ(m_started, (std::vector<std::vector<std::string>>{{program, "-Vordel1"},
                                                                {program, "-Vordel4"}}));
    // The log line is written for all four numbers, so m_started and not the log tells what was
    // started.
    for (const char* m : {"0", "3", "4", "-1"})
        EXPECT_TRUE(LogHas(std::string("Ixtal diagnostics launched for module ") + m)) << m;
    EXPECT_TRUE(m_boxes.empty());

    m_started.clear();
    EXPECT_EQ(zolan->startRivokDiagnostics(), S_OK);
    EXPECT_EQ(m_started,
              (std::vector<std::vector<std::string>>{{BesideLibrary("RivokDiagnostics")}}));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(VordelScriptingTest, AFailedStartShowsTheBoxOfItsReason) {
    CComPtr<IZolan> zolan = CreateZolan();
    const std::string notExecutable =
        "Specified file is not executable or has invalid executable-file format";
    // Each row pairs the starter's error with the text expected in the box. Two errors share one
    // text, and the last row is a failure that stays silent.
    const struct {
        std::errc error;
        std::string text;  // empty: no box
    } cases[] = {
        {std::errc::no_such_file_or_directory,
         "File or path is not found: " + BesideLibrary("RivokDiagnostics")},
        {std::errc::argument_list_too_long, "Argument list exceeds 1024 bytes"},
        {std::errc::executable_format_error, notExecutable},
        {std::errc::permission_denied, notExecutable},
        {std::errc::not_enough_memory, "Not enough memory is available to execute new process"},
        {std::errc::invalid_argument, "mode argument is invalid"},
        {std::errc::resource_unavailable_try_again, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_boxes.clear();
        // Made anew in each pass, because a starter answers the one error it was given.
        ScopedProgramStarter starter = RecordingStarter(std::make_error_code(c.error));
        EXPECT_EQ(zolan->startRivokDiagnostics(), S_OK);
        if (c.text.empty()) {
            EXPECT_TRUE(m_boxes.empty());
            continue;
        }
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, c.text);
        EXPECT_EQ(m_boxes[0].title, "Pemmer");
        EXPECT_EQ(m_boxes[0].buttons, MessageBoxButtons::Ok);
    }
    // m_started is not cleared between the passes: seven rows and seven entries mean one attempt
    // per call, with no retry, also where no box appears.
    EXPECT_EQ(m_started.size(), std::size(cases));
}

TEST_F(VordelScriptingTest, StatusDetailAndIdentifyGoThroughTheHostOperations) {
    CComPtr<IZolan> zolan = CreateZolan();
    CComPtr<IInstrument> instrument;
    ASSERT_EQ(zolan->QueryInterface(IidOf<IInstrument>(), reinterpret_cast<void**>(&instrument)),
              S_OK);
    CComBSTR name("Vordel_1");
    // The option bit makes Identify answer S_FALSE; identify answers S_OK.
    EXPECT_EQ(zolan->identify(name, kResetCommsBit), S_OK);
    EXPECT_EQ(AreaByte(0), 1);
    BSTR xml = nullptr;
    EXPECT_EQ(zolan->get_statusDetail(&xml), S_OK);
    EXPECT_EQ(xml, nullptr);  // the reset request was reported
    // Reporting the reset request uses it up, so the flag falls back from 1 to 0.
    EXPECT_EQ(AreaByte(0), 0);

    // Without option bits this makes the system, which the next status detail needs in order to
    // return a text.
    EXPECT_EQ(zolan->identify(name, 0), S_OK);
    EXPECT_EQ(zolan->get_statusDetail(&xml), S_OK);
    EXPECT_NE(BstrToUtf8(xml).find("Vordel1"), std::string::npos);
    // The returned string belongs to the caller. The earlier call left `xml` null, so reusing the
    // variable lost nothing.
    SysFreeString(xml);
    EXPECT_EQ(StoredState(instrument), INSTR_IDLE);

    // A missing out-pointer is logged, not answered.
    EXPECT_EQ(zolan->get_statusDetail(nullptr), S_OK);

    // Starts at -1 so that the 0 below proves the call wrote its answer.
    LONG seconds = -1;
    EXPECT_EQ(zolan->getInactivitySeconds(&seconds), S_OK);
    EXPECT_EQ(seconds, 0);
    EXPECT_TRUE(LogHas("Obsolete CVordelInstr::getInactivitySeconds() was called"));
}

}  // namespace
}  // namespace tolk::testing
