// The pump-system object's status poll, the status-detail file and the
// error list, against the Ixtal pump model.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/tests/VordelInstrFixture.h"

namespace tolk::testing {
namespace {

class VordelStatusTest : public VordelInstrTest {
protected:
    void SetUp() override {
        VordelInstrTest::SetUp();
        ConfigurePump();
    }
    CComPtr<IInstrument> Identified() {
        CComPtr<IInstrument> object = Create();
        EXPECT_EQ(Identify(object), S_OK);
        return object;
    }
};

TEST_F(VordelStatusTest, PollWritesTheFileAsItAnswers) {
    // The display name reaches the file as written, "%" included.
    PutRegistry(ZolanModuleKey("Drevin_1"), "Name", RegistryValue::FromString("Pump 100%d %s"));
    CComPtr<IInstrument> object = Identified();
    const Poll poll = PollOnce(object);
    EXPECT_EQ(poll.hr, S_OK);
    EXPECT_EQ(poll.state, INSTR_IDLE);
    EXPECT_FALSE(poll.errors);
    ASSERT_FALSE(poll.nullXml);
    EXPECT_NE(poll.xml.find("<Vordel1>"), std::string::npos);
    EXPECT_NE(poll.xml.find("Pump 100%d %s"), std::string::npos);
    EXPECT_EQ(ReadFile(StatusFile()), poll.xml);
    EXPECT_TRUE(LogHas("GetStatusDetail() returning bHasErrors=no, state=IDLE"));
    EXPECT_TRUE(TakeErrors(object).empty());
}

TEST_F(VordelStatusTest, FailedSystemAnswersFailedAndStillWritesTheFile) {
    CComPtr<IInstrument> object = Identified();
    ASSERT_EQ(Setup(object, ""), S_OK);
    const Poll reset = PollOnce(object);  // the failed setup asked for a reset
    EXPECT_EQ(reset.state, INSTR_NOTFOUND);
    EXPECT_TRUE(reset.errors);
    EXPECT_TRUE(reset.nullXml);
    EXPECT_EQ(ReadFile(StatusFile()), DefaultStatusFile());

    const size_t sent = m_model.Commands().size();
    const Poll failed = PollOnce(object);
    EXPECT_EQ(failed.state, INSTR_FAILED);
    EXPECT_TRUE(failed.errors);
    ASSERT_FALSE(failed.nullXml);
    EXPECT_EQ(ReadFile(StatusFile()), failed.xml);
    EXPECT_EQ(m_model.Commands().size(), sent);  // no module walk
    EXPECT_TRUE(LogHas("Called with system in FAILED state"));
}

TEST_F(VordelStatusTest, EmptyHtmlDirectoryWritesNoFile) {
    CComPtr<IInstrument> object = Identified();
    ASSERT_FALSE(PollOnce(object).nullXml);
    ASSERT_TRUE(std::filesystem::remove(StatusFile()));
    const std::string root = GetRegistryString(kInstrumentsRegistryKey, "HTMLDirectory", "", 0);
    // Without a root the log folder would be the working directory.
    SetDiagnosticLevel(DiagOff);
    SetRegistryString(kInstrumentsRegistryKey, "HTMLDirectory", "");
    const Poll poll = PollOnce(object);
    SetRegistryString(kInstrumentsRegistryKey, "HTMLDirectory", root);
    SetDiagnosticLevel(DiagDebug);
    EXPECT_FALSE(poll.nullXml);
    EXPECT_FALSE(std::filesystem::exists(StatusFile()));
}

TEST_F(VordelStatusTest, BusyFileMutexLeavesTheFileAsItWas) {
    CComPtr<IInstrument> object = Identified();
    ASSERT_FALSE(PollOnce(object).nullXml);
    WriteFile(StatusFile(), "<earlier/>");
    ChildProcess holder(CommonTestChild_PATH, {"mutex", "ZOLANSTATUSFILELOCK"});
    ASSERT_EQ(holder.ReadLine(), "held");
    const Poll poll = WhileTimeMoves([&] { return PollOnce(object); });
    EXPECT_FALSE(poll.nullXml);
    EXPECT_EQ(ReadFile(StatusFile()), "<earlier/>");
}

TEST_F(VordelStatusTest, ErrorInfoHandsOutTheListOnce) {
    CComPtr<IInstrument> object = Identified();
    m_model.PushAlarm(3, "Pressure high");
    m_model.PushAlarm(2, "Seal wash low");
    m_model.PushAlarm(1, "Service due");
    EXPECT_TRUE(PollOnce(object).errors);
    EXPECT_EQ(TakeErrors(object),
              (std::vector<std::string>{"Pressure high (Ixtal-1)", "Seal wash low (Ixtal-1)",
                                        "Service due (Ixtal-1)"}));
    EXPECT_TRUE(TakeErrors(object).empty());
    EXPECT_TRUE(LogHas("Returning 2. \"Service due (Ixtal-1)\" (id=0,level="));
}

// A second pump of the system is lost: its entries come at the poll where
// its retries run out, beside the specified one a second that says where
// and why. While the next poll hangs on the first pump (its status request
// stalled), the status questions answer at once from the last completed
// poll, and nothing they handed out is handed out again.
TEST_F(VordelStatusTest, StatusQuestionsDuringAPollAnswerFromTheLastOne) {
    sim::IxtalPumpModel secondModel;
    sim::EthernetInstrument secondPump;
    secondModel.Serve(secondPump);
    ConfigurePump("Vordel_1", "Vordel2", "Drevin_2", "1002", secondPump.Address());
    CComPtr<IInstrument> object = Identified();
    ASSERT_FALSE(PollOnce(object).errors);
    secondPump.Stop();
    for (int poll = 1; poll <= 2; ++poll) EXPECT_FALSE(PollOnce(object).errors) << poll;
    const Poll last = PollOnce(object);
    EXPECT_EQ(last.state, INSTR_IDLE) << "the first module sets the state";
    EXPECT_TRUE(last.errors);
    const std::vector<std::string> entries{"Failed to read module status (Ixtal-2)",
                                           "Ixtal-2 at " + secondPump.Address() + ": refused"};

    const size_t requests = m_instrument.Requests().size();
    m_instrument.Script(21, {sim::EthernetAnswer::Stalled(), {}});
    std::thread poller([&] { PollOnce(object); });
    ASSERT_TRUE(m_instrument.WaitForRequests(requests + 1));  // the poll hangs on the pump
    bool errors = false;
    EXPECT_EQ(StoredState(object, &errors), INSTR_IDLE);
    EXPECT_TRUE(errors);
    const Poll answered = PollOnce(object);
    EXPECT_EQ(answered.state, last.state);
    EXPECT_TRUE(answered.errors);
    EXPECT_EQ(answered.xml, last.xml);
    EXPECT_EQ(TakeErrors(object), entries);
    EXPECT_TRUE(TakeErrors(object).empty());
    EXPECT_TRUE(LogHas("oVordel:GetStatus (last poll)"));
    m_instrument.ReleaseStalls();
    WhileTimeMoves([&] {
        poller.join();
        return 0;
    });
    // What was handed out during the poll is not handed out again. (When the
    // stalled read ran out of time, the pump it waited on has counted as
    // lost meanwhile: its own entries may follow.)
    for (const std::string& entry : TakeErrors(object)) {
        EXPECT_EQ(std::count(entries.begin(), entries.end(), entry), 0) << entry;
        EXPECT_NE(entry.find("Ixtal-1"), std::string::npos) << entry;
    }
}

// The text of module `name` in a status-detail text.
std::string ModuleText(const std::string& xml, const std::string& name) {
    const size_t begin = xml.find("<" + name + ">");
    const size_t end = xml.find("</" + name + ">");
    return begin == std::string::npos || end == std::string::npos ? ""
                                                                  : xml.substr(begin, end - begin);
}

// With several pump configurations each object reloads the file, fills in
// its own modules and writes it back: the file holds both pumps' values.
TEST_F(VordelStatusTest, TwoInstancesMergeTheirModulesIntoOneFile) {
    PutRegistry("Software\\Dunmere\\Vozodo", "MultiPumps", RegistryValue::FromDword(2));
    sim::IxtalPumpModel secondModel;
    sim::EthernetInstrument secondPump;
    secondModel.Serve(secondPump);
    ConfigurePump("Vordel_2", "Vordel2", "Drevin_2", "1002", secondPump.Address());
    m_model.SetPressure(500);
    secondModel.SetPressure(1234);
    CComPtr<IInstrument> first = Identified();
    CComPtr<IInstrument> second = Create();
    ASSERT_EQ(Identify(second, 0, "Vordel_2"), S_OK);
    ASSERT_FALSE(PollOnce(first).nullXml);
    ASSERT_FALSE(PollOnce(second).nullXml);
    ASSERT_FALSE(PollOnce(first).nullXml);
    const std::string merged = ReadFile(StatusFile());
    EXPECT_NE(ModuleText(merged, "Vordel1").find("<Pressure>500</Pressure>"), std::string::npos)
        << merged;
    EXPECT_NE(ModuleText(merged, "Vordel2").find("<Pressure>1234</Pressure>"), std::string::npos)
        << merged;
}

// Polls that change nothing leave the file alone, and an object reads the
// file again only when another writer changed it since.
TEST_F(VordelStatusTest, UnchangedTextIsNotRewrittenAndAnotherWritersChangeIsRead) {
    PutRegistry("Software\\Dunmere\\Vozodo", "MultiPumps", RegistryValue::FromDword(2));
    sim::IxtalPumpModel secondModel;
    sim::EthernetInstrument secondPump;
    secondModel.Serve(secondPump);
    ConfigurePump("Vordel_2", "Vordel2", "Drevin_2", "1002", secondPump.Address());
    secondModel.SetPressure(1234);
    CComPtr<IInstrument> first = Identified();
    CComPtr<IInstrument> second = Create();
    ASSERT_EQ(Identify(second, 0, "Vordel_2"), S_OK);
    ASSERT_FALSE(PollOnce(second).nullXml);
    // The pump's first answers settle within a few polls.
    std::string previous;
    for (int round = 0; round < 10; ++round) {
        const std::string xml = PollOnce(first).xml;
        if (xml == previous) break;
        previous = xml;
    }
    ASSERT_EQ(ReadFile(StatusFile()), previous);
    struct stat before {};
    ASSERT_EQ(::stat(StatusFile().c_str(), &before), 0);
    ASSERT_EQ(PollOnce(first).xml, previous);
    struct stat after {};
    ASSERT_EQ(::stat(StatusFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    std::string changed = previous;
    const std::string from = "<Pressure>1234</Pressure>";
    const size_t at = changed.find(from);
    ASSERT_NE(at, std::string::npos) << previous;
    changed.replace(at, from.size(), "<Pressure>777</Pressure>");
    WriteFile(StatusFile() + ".other", changed);
    ASSERT_EQ(std::rename((StatusFile() + ".other").c_str(), StatusFile().c_str()), 0);
    const Poll poll = PollOnce(first);
    EXPECT_NE(ModuleText(poll.xml, "Vordel2").find("<Pressure>777</Pressure>"), std::string::npos)
        << poll.xml;
}

// Something other than a regular file at the status file's path neither
// hangs nor fails the poll: the poll answers without the file, the log says
// once what is there, and no error entry is added. A pipe is what a poll of
// several pump configurations would read; a folder what a single one reads
// before its first poll.
TEST_F(VordelStatusTest, APathThatIsNoRegularFileIsLeftAloneAndFailsNoPoll) {
    struct Case {
        const char* what;
        int multiPumps;
        const char* reason;
    };
    for (const Case& c : {Case{"pipe", 2, "it is a pipe"}, Case{"folder", 1, "it is a folder"}}) {
        SCOPED_TRACE(c.what);
        PutRegistry("Software\\Dunmere\\Vozodo", "MultiPumps",
                    RegistryValue::FromDword(c.multiPumps));
        std::filesystem::remove_all(StatusFile());
        if (c.multiPumps == 2) {
            ASSERT_EQ(mkfifo(StatusFile().c_str(), 0600), 0);
        } else {
            ASSERT_TRUE(std::filesystem::create_directory(StatusFile()));
        }
        CComPtr<IInstrument> object = Identified();
        const std::string line = "The status file " + StatusFile() + " is not used: " + c.reason;
        const size_t linesBefore = LogCount(line);
        for (int poll = 0; poll < 3; ++poll) {
            const Poll answer = PollOnce(object);
            EXPECT_EQ(answer.hr, S_OK);
            EXPECT_FALSE(answer.errors);
        }
        EXPECT_EQ(LogCount(line), linesBefore + 1);
        EXPECT_TRUE(TakeErrors(object).empty());
        EXPECT_EQ(std::filesystem::is_fifo(StatusFile()), c.multiPumps == 2);
        EXPECT_EQ(std::filesystem::is_directory(StatusFile()), c.multiPumps == 1);
    }
}

}  // namespace
}  // namespace tolk::testing
