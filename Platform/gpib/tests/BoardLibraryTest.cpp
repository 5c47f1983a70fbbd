// The board backend, loaded as "libgpib.so.0" through the same search as an
// installed linux-gpib: the tests run with the stand-in library's folder on
// the library path, and the stand-in carries the calls on a test bus.
#include <cstdlib>
#include <string>

#include "BuildTreePaths.h"
#include "Platform/gpib/BoardLibrary.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Simulators/gpibbus/tests/GpibTestFixture.h"

namespace tolk::sim {
namespace {

using std::chrono::milliseconds;

// The test bus, reached only through the board library: TOLK_GPIB_BUS names
// no bus, so every call that succeeds went through the library.
class BoardLibraryTest : public GpibBusTest {
protected:
    void SetUp() override {
        GpibBusTest::SetUp();
        setenv("TOLK_GPIB_STANDIN_BUS", m_bus->SocketPath().c_str(), 1);
        unsetenv("TOLK_GPIB_BUS");
    }
    void TearDown() override {
        unsetenv("TOLK_GPIB_STANDIN_BUS");
        GpibBusTest::TearDown();
    }
};

std::string Read(int ud) {
    std::string buffer(100, '\0');
    ibrd(ud, buffer.data(), 100);
    buffer.resize(static_cast<size_t>(ibcntl()));
    return buffer;
}

TEST_F(BoardLibraryTest, TransfersAndTheirStatusComeBackFromTheLibrary) {
    const int ud = OpenDevice();
    ASSERT_EQ(ibwrt(ud, "ID", 2) & ERR, 0);
    EXPECT_EQ(ibcntl(), 2);
    ASSERT_EQ(m_device->Received().size(), 1u);
    EXPECT_EQ(m_device->Received()[0].bytes, "ID");
    EXPECT_EQ(Read(ud), "ID");
    EXPECT_EQ(ibsta() & (ERR | END | CMPL), END | CMPL);

    char buffer[8] = {};
    ASSERT_EQ(Send(0, MakeAddr(kAddress, 0), "Q", 1, NLend) & ERR, 0);
    EXPECT_EQ(ibcntl(), 2);
    ASSERT_EQ(Receive(0, MakeAddr(kAddress, 0), buffer, 8, STOPend) & (ERR | END), END);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(ibcntl())), "Q\n");

    // Failures keep their error code; a silent device costs its time-out
    // on the suite's clock, which the library shares.
    const int absent = OpenDevice(7);
    EXPECT_EQ(ibwrt(absent, "ID", 2) & ERR, ERR);
    EXPECT_EQ(iberr(), ENOL);
    EXPECT_EQ(TimeOf([&] { ibrd(absent, buffer, 8); }), milliseconds(3000));
    EXPECT_EQ(ibsta() & (ERR | TIMO), ERR | TIMO);
    EXPECT_EQ(iberr(), EABO);
    EXPECT_EQ(ibcntl(), 0);
}

TEST_F(BoardLibraryTest, EveryOtherCallGoesThroughTheLibrary) {
    const int ud = OpenDevice();
    short listener = -1;
    const Addr4882_t list[] = {MakeAddr(kAddress, 0), NOADDR};
    const struct {
        const char* name;
        std::function<int()> call;
        int error;  // -1: the call succeeds
    } cases[] = {
        {"ibfind board", [] { return ibfind("GPIB0") == 0 ? ibsta() : ERR; }, -1},
        {"ibfind unknown", [] { return ibfind("NOSUCH") == -1 ? ibsta() : 0; }, EDVR},
        {"ibtmo", [] { return ibtmo(0, T1s); }, -1},
        {"ibtmo bad setting", [] { return ibtmo(0, 99); }, EARG},
        {"ibsic", [] { return ibsic(0); }, -1},
        {"ibclr", [&] { return ibclr(ud); }, -1},
        {"ibtrg", [&] { return ibtrg(ud); }, -1},
        {"ibsad", [&] { return ibsad(ud, 0x61); }, -1},
        {"ibsad out of range", [&] { return ibsad(ud, 0x5F); }, EARG},
        {"ibln", [&] { return ibln(0, kAddress, NO_SAD, &listener); }, -1},
        {"SendIFC", [] { return SendIFC(0); }, -1},
        {"TriggerList", [&] { return TriggerList(0, list); }, -1},
        {"SendIFC other board", [] { return SendIFC(1); }, ENEB},
        {"ibonl", [&] { return ibonl(ud, 0); }, -1},
        {"ibwrt after ibonl", [&] { return ibwrt(ud, "ID", 2); }, EDVR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = c.call();
        EXPECT_EQ(status, ibsta());
        if (c.error < 0) {
            EXPECT_EQ(status & ERR, 0);
        } else {
            EXPECT_EQ(status & ERR, ERR);
            EXPECT_EQ(iberr(), c.error);
        }
    }
    EXPECT_EQ(listener, 1);
    EXPECT_EQ(m_device->Triggers(), 2);
}

TEST(BoardLibraryLoad, SaysWhatIsMissing) {
    const struct {
        const char* file;
        BoardLibrary::LoadResult result;
        const char* named;  // in LoadError()
    } cases[] = {
        {"/nonexistent/libgpib.so.0", BoardLibrary::LoadResult::LibraryMissing, "libgpib.so.0"},
        {"libc.so.6", BoardLibrary::LoadResult::EntryMissing, "ibfind"},
        {BoardLibrary::kFileName, BoardLibrary::LoadResult::Loaded, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        BoardLibrary library;
        EXPECT_EQ(library.Load(c.file), c.result);
        EXPECT_NE(library.LoadError().find(c.named), std::string::npos) << library.LoadError();
    }
}

// Without the library on the search path and without a bus, every call
// fails as with no board, and one line says which library was looked for.
TEST(BoardLibraryMissing, EveryCallFailsAndOneReportSaysWhy) {
    const std::string searchPath =
        std::getenv("LD_LIBRARY_PATH") ? std::getenv("LD_LIBRARY_PATH") : "";
    unsetenv("LD_LIBRARY_PATH");
    testing::ChildProcess child(GpibNoBoardChild_PATH, {});
    setenv("LD_LIBRARY_PATH", searchPath.c_str(), 1);
    ASSERT_TRUE(child.Started());
    int reports = 0;
    int calls = 0;
    for (std::string line; child.ReadLine(line);) {
        SCOPED_TRACE(line);
        if (line.rfind("report: ", 0) == 0) {
            ++reports;
            EXPECT_NE(line.find("libgpib.so.0"), std::string::npos);
            continue;
        }
        ++calls;
        char name[16] = {};
        int result = 0;
        int status = 0;
        int error = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%15s %d %d %d", name, &result, &status, &error), 4);
        EXPECT_EQ(status & (ERR | CIC), ERR);
        EXPECT_EQ(error, ENEB);
        if (std::string(name).rfind("ib", 0) == 0) {
            EXPECT_EQ(result, -1);
        }
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
}  // namespace tolk::sim
