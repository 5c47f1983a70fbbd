// A run that loses its modules, end to end: the host stand-in drives a
// whole run through the local server program while the test kills an
// instrument under it. The run is never reported as a success: the lost
// modules reach the host as error entries once their retries have run out,
// and the host's status questions never wait for a status poll under way.
#include <functional>
#include <string>

#include "Host/tests/EndToEndFixture.h"
#include "Platform/text/Format.h"

namespace tolk::testing {
namespace {

class RunLossFaultsTest : public EndToEndTest {
protected:
    // The main job's method, run for 0.6 min (the lost modules' retries run
    // out within some 20 s of clock time, well before its end); `lose` is
    // called once, at the host's first answer RUNNING. The host's output
    // lines; its exit code in *code.
    Lines RunAndLose(const std::function<void()>& lose, int* code) {
        std::string method = ReadFile(DataFile("method.xml"));
        const std::string shortRun = "<RunTime>0.20</RunTime>";
        const size_t at = method.find(shortRun);
        EXPECT_NE(at, std::string::npos) << "the main job's method changed its run time";
        if (at != std::string::npos) method.replace(at, shortRun.size(), "<RunTime>0.60</RunTime>");
        WriteFile(HomePath("method.xml"), method);
        bool lost = false;
        return RunHost(
            {"Identify:Vordel_1", "await:IDLE", "run:" + HomePath("method.xml") + ",0.6"},
            "PrintMethod:", code, [&](const std::string& line) {
                if (!lost && line == "GetStatus: 0x00000000 RUNNING errors no") {
                    lost = true;
                    lose();
                }
            });
    }
    // The lines after the host's first answer RUNNING.
    static Lines AfterStart(const Lines& lines) {
        const auto start =
            std::find(lines.begin(), lines.end(), "GetStatus: 0x00000000 RUNNING errors no");
        return start == lines.end() ? Lines{} : Lines(start + 1, lines.end());
    }
};

// The first module gone: the run stays RUNNING while the module may still
// answer, then FAILED with its error entries; never IDLE without errors.
TEST_F(RunLossFaultsTest, TheIxtalPumpKilledDuringARunFailsTheRun) {
    int code = -1;
    const std::string address = m_system->IxtalInstrument().Address();
    const Lines lines = RunAndLose([&] { m_system->IxtalInstrument().Stop(); }, &code);
    SCOPED_TRACE(Transcript(lines));
    const Lines after = AfterStart(lines);
    ASSERT_FALSE(after.empty()) << "the run never started";
    EXPECT_EQ(CountContaining(after, "IDLE"), 0u);
    EXPECT_GE(Count(after, "GetStatus: 0x00000000 FAILED errors yes"), 1u);
    EXPECT_EQ(CountContaining(after, "Failed to read module status (Ixtal-1)"), 1u);
    // Stopped between two exchanges, the pump refuses the next connection;
    // stopped during one, it has closed that exchange's connection.
    const std::string where = "Ixtal-1 at " + address + ": ";
    EXPECT_EQ(CountContaining(after, where + "refused") +
                  CountContaining(after, where + "closed by the instrument"),
              1u);
    EXPECT_EQ(code, 1);
}

// The bus gone: the first module runs on, so the run stays RUNNING, and
// every bus module is reported lost with where and why once its retries
// have run out. The polls of the lost modules take seconds of clock time;
// the host's GetStatus calls are answered from the last completed poll
// meanwhile (the server logs each such answer), never after the poll.
TEST_F(RunLossFaultsTest, TheBusKilledDuringARunReportsEveryBusModule) {
    int code = -1;
    const Lines lines = RunAndLose([&] { m_system->StopBus(); }, &code);
    SCOPED_TRACE(Transcript(lines));
    const Lines after = AfterStart(lines);
    ASSERT_FALSE(after.empty()) << "the run never started";
    EXPECT_GE(Count(after, "GetStatus: 0x00000000 RUNNING errors yes"), 1u);
    EXPECT_EQ(Count(after, "GetStatus: 0x00000000 IDLE errors no"), 0u);
    const struct {
        const char* module;
        int address;
    } lost[] = {
        {"Fennick-2", kFennick}, {"Tamber-3", kTamber}, {"Pexin", kPexin}, {"Corrin", kCorrin}};
    for (const auto& module : lost) {
        SCOPED_TRACE(module.module);
        EXPECT_EQ(CountContaining(after,
                                  tolk::Format("Failed to read module status (%s)", module.module)),
                  1u);
        // Found out by its failed reads, or while a poll waited on the bus.
        const std::string where =
            tolk::Format("%s at bus address %d: ", module.module, module.address);
        EXPECT_EQ(CountContaining(after, where + "no bus") +
                      CountContaining(after, where + "no answer for "),
                  1u);
    }
    EXPECT_NE(ReadFile(HomePath("Log/log.txt")).find("oVordel:GetStatus (last poll)"),
              std::string::npos)
        << "no GetStatus came while a poll was under way";
    EXPECT_EQ(code, 1);
}

}  // namespace
}  // namespace tolk::testing
