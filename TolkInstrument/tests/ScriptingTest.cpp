// IVordelServer: the status-detail file, identify of any instance, and the
// members forwarded to the instance's IZolan.
#include <gtest/gtest.h>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "TolkInstrument/DefaultStatusDetail.h"
#include "TolkInstrument/tests/FakePumpSystem.h"
#include "TolkInstrument/tests/LocalServerFixture.h"

namespace tolk::testing {
namespace {

// The tests call the scripting interface directly. Those that watch what reaches the pump system
// install a fake class that writes its calls into the fixture's record.
class ScriptingTest : public LocalServerTest {
protected:
    // A null string becomes "(null)", which keeps a missing file apart from a file with empty
    // text.
    static std::string StatusDetailOf(IVordelServer* server) {
        CComBSTR detail;
        EXPECT_EQ(server->get_statusDetail(&detail), S_OK);
        return detail ? BstrToUtf8(detail) : "(null)";
    }
    // A fixture member, so it outlives the fake class and the server objects that a test body
    // creates around it.
    FakePumpRecord m_record;
};

TEST_F(ScriptingTest, StatusDetailIsTheFileOrNullWithoutOne) {
    CComPtr<IVordelServer> server = NewServer();
    // Making the first object deletes any status file, so the test starts without one.
    EXPECT_EQ(StatusDetailOf(server), "(null)");
    WriteFile(StatusFile(), "<ZolanStatusDetail><State>Idle</State></ZolanStatusDetail>\n");
    EXPECT_EQ(StatusDetailOf(server),
              "<ZolanStatusDetail><State>Idle</State></ZolanStatusDetail>\n");
    EXPECT_EQ(server->get_statusDetail(nullptr), E_POINTER);
}

// Another process holding the file's mutex longer than 3 s: the fixed
// default comes back instead of a read that could see half a file.
TEST_F(ScriptingTest, StatusDetailAnswersTheFixedDefaultWhileTheFileIsLocked) {
    CComPtr<IVordelServer> server = NewServer();
    WriteFile(StatusFile(), "<ZolanStatusDetail/>");
    ChildProcess holder(CommonTestChild_PATH, {"mutex", "ZOLANSTATUSFILELOCK"});
    // The child reports only once it owns the mutex; reading earlier could find the file free and
    // return its real text.
    ASSERT_EQ(holder.ReadLine(), "held");
    // The wait for the mutex runs on the virtual clock, which has to move for the three seconds to
    // expire. It may move a little further, so the check below sets only a lower bound.
    const auto [detail, waited] = WhileTimeMoves([&] {
        const auto start = GetClock().Now();
        std::string text = StatusDetailOf(server);
        return std::make_pair(text, GetClock().Now() - start);
    });
    EXPECT_EQ(detail, FixedDefaultStatusDetail());
    EXPECT_NE(detail.find("<Flow>1.00</Flow>\r\n"), std::string::npos);
    EXPECT_GE(waited, std::chrono::milliseconds(3000));
    EXPECT_EQ(LogCount("Failed to obtain status file lock: returning default status"), 1u);
}

TEST_F(ScriptingTest, IdentifySelectsItsInstanceAndForwardsTheOptionsUnchanged) {
    FakePumpSystemClass fakes(m_record);
    CComPtr<IVordelServer> server = NewServer();
    // 0x40000005 is 1073741829 in decimal, the form the record uses. No MultiPumps value is set,
    // so only one instance is polled, yet index 2 can still be registered.
    EXPECT_EQ(ScriptIdentify(server, "Vordel_3", 0x40000005), S_OK);
    EXPECT_NE(CookieOf(2), 0u);
    EXPECT_EQ(m_record.Count("Vordel_3 Identify 1073741829"), 1u);

    // A name without a digit 1 to 4 selects no instance.
    CComPtr<IVordelServer> other = NewServer();
    EXPECT_EQ(ScriptIdentify(other, "Vordel_9"), E_FAIL);
    EXPECT_EQ(ScriptIdentify(other, "Vordel"), E_FAIL);
    // The single call is the earlier one for "Vordel_3": both bad names fail before anything
    // reaches the pump system.
    EXPECT_EQ(m_record.CallsBesidesPolls().size(), 1u);
}

TEST_F(ScriptingTest, DiagnosticsMembersReachTheInstancesIZolan) {
    FakePumpSystemClass fakes(m_record);
    CComPtr<IVordelServer> server = NewServer();
    LONG seconds = 0;
    EXPECT_EQ(server->startRivokDiagnostics(), E_FAIL);
    EXPECT_EQ(server->startIxtalDiagnostics(1), E_FAIL);
    // The null pointer is reported even though the object is not identified, so the argument is
    // checked before the instance.
    EXPECT_EQ(server->getInactivitySeconds(nullptr), E_POINTER);
    EXPECT_EQ(server->getInactivitySeconds(&seconds), E_FAIL);

    ASSERT_EQ(ScriptIdentify(server, "Vordel_2"), S_OK);
    EXPECT_EQ(server->startRivokDiagnostics(), S_OK);
    EXPECT_EQ(server->startIxtalDiagnostics(3), S_OK);
    EXPECT_EQ(server->getInactivitySeconds(&seconds), S_OK);
    EXPECT_EQ(seconds, 42);
    // Each start was called twice, but only the call after identify is recorded; the earlier ones
    // failed without reaching the fake.
    EXPECT_EQ(m_record.Count("Vordel_2 startRivokDiagnostics"), 1u);
    EXPECT_EQ(m_record.Count("Vordel_2 startIxtalDiagnostics 3"), 1u);
}

}  // namespace
}  // namespace tolk::testing
