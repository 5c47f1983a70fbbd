// The bus served on its socket: the bus program, one bus per socket, and
// requests that make no sense.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>
#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/io/UnixSocket.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Simulators/gpibbus/tests/GpibTestFixture.h"

namespace tolk::sim {
namespace {

// Sends `bytes` and returns everything the bus says until it closes or has
// said one whole reply.
std::string Exchange(const std::string& path, const std::string& bytes) {
    UniqueFd fd = ConnectUnix(path);
    EXPECT_TRUE(fd.IsValid());
    EXPECT_EQ(::send(fd.Get(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    std::string reply;
    char chunk[256];
    while (reply.size() < 4 || reply.size() < 4 + gpibwire::FrameLength(reply.data())) {
        ssize_t n = ::recv(fd.Get(), chunk, sizeof(chunk), 0);
        if (n <= 0) break;
        reply.append(chunk, static_cast<size_t>(n));
    }
    return reply;
}

// Writes "ID" to the echo device behind `ud` and expects it back, ended.
void ExpectEcho(int ud) {
    EXPECT_EQ(ibwrt(ud, "ID", 2) & ERR, 0);
    char buffer[8] = {};
    EXPECT_EQ(ibrd(ud, buffer, sizeof(buffer)) & (ERR | END), END);
    EXPECT_STREQ(buffer, "ID");
}

TEST_F(GpibBusTest, NonsenseRequestsAreRefused) {
    const std::string path = m_bus->SocketPath();
    gpibwire::Request write;
    write.op = gpibwire::Op::Write;
    write.primary = kAddress;
    write.data = "ID";
    std::string sound = gpibwire::EncodeRequest(write);

    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"cut short", sound.substr(0, sound.size() - 1)},
        {"trailing byte", sound + "x"},
        {"unknown operation", std::string(1, '\x0a') + sound.substr(1)},
        {"primary 31", sound.substr(0, 1) + '\x1f' + sound.substr(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reply = Exchange(path, gpibwire::Frame(c.body));
        ASSERT_GE(reply.size(), 4u);
        auto decoded = gpibwire::DecodeReply(std::string_view(reply).substr(4));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->outcome, gpibwire::Outcome::BadRequest);
    }
    EXPECT_TRUE(m_device->Received().empty());

    // A frame longer than the bus takes ends the connection unanswered.
    EXPECT_EQ(Exchange(path, std::string("\xff\xff\xff\x7f", 4)), "");
    // The bus still serves.
    EXPECT_EQ(ibfind("GPIB0"), 0);
}

TEST_F(GpibBusTest, OneBusPerSocket) {
    GpibBus second;
    BusServer rival(second, m_bus->SocketPath());
    std::string reason;
    EXPECT_FALSE(rival.Start(&reason));
    EXPECT_NE(reason.find("already"), std::string::npos);
    EXPECT_EQ(ibfind("GPIB0"), 0);  // the first bus is untouched

    // A socket left behind by a bus that died is taken over.
    m_bus->Stop();
    std::string stale = HomePath("stale.sock");
    {
        auto address = UnixAddress(stale);
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        ASSERT_EQ(::bind(fd.Get(), reinterpret_cast<sockaddr*>(&*address), sizeof(*address)), 0);
    }
    BusServer successor(second, stale);
    EXPECT_TRUE(successor.Start(&reason)) << reason;
}

// Of two buses started at once both could serve: each found nobody
// listening, removed the other's socket and bound its own. The lock beside
// the socket is taken before binding, so a bus that holds it (here: one that
// has not bound yet) keeps every other from serving.
TEST_F(GpibBusTest, TheLockBesideTheSocketDecidesWhoServes) {
    const std::string socket = HomePath("machine-bus.sock");
    UniqueFd starting(
        ::open(BusServer::LockPath(socket).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(::flock(starting.Get(), LOCK_EX), 0);
    testing::ChildProcess late(TOLK_GPIB_BUS_PROGRAM, {"--socket", socket});
    const std::string said = late.ReadLine();
    EXPECT_EQ(said, "");
    if (!said.empty()) late.Kill(SIGTERM);
    EXPECT_EQ(late.Wait(), 1);
    EXPECT_EQ(::access(socket.c_str(), F_OK), -1);  // never bound

    starting.Reset();  // the other bus went away without removing its lock file
    testing::ChildProcess bus(TOLK_GPIB_BUS_PROGRAM, {"--socket", socket});
    EXPECT_EQ(bus.ReadLine(), "tolk-gpib-bus: serving " + socket);
    bus.Kill(SIGTERM);
    EXPECT_EQ(bus.Wait(), 0);
    EXPECT_EQ(::access(BusServer::LockPath(socket).c_str(), F_OK), -1);
}

// A Ping on a connection of its own; the reply's body, or nothing when the
// bus does not answer. The bus serves in real time and answers at once: the
// real-time bound only ends a test whose bus is stuck. (No other thread is
// started, so the test may run with no descriptor to spare.)
std::optional<std::string> Ping(int fd) {
    gpibwire::Request ping;
    if (!SendAll(fd, gpibwire::Frame(gpibwire::EncodeRequest(ping)))) return std::nullopt;
    std::string reply;
    char chunk[256];
    while (reply.size() < 4 || reply.size() < 4 + gpibwire::FrameLength(reply.data())) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 10000) != 1) return std::nullopt;
        ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0) return std::nullopt;
        reply.append(chunk, static_cast<size_t>(n));
    }
    return reply.substr(4);
}

// The lowest descriptor number after `from` that is free.
int FreeDescriptorAfter(int from) {
    int fd = from + 1;
    while (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) ++fd;
    return fd;
}

// A bus out of descriptors used to spin on a listener it could not accept
// from. It now drops its oldest idle client to let the new one in.
TEST_F(GpibBusTest, OutOfDescriptorsTheOldestIdleClientMakesRoom) {
    std::vector<UniqueFd> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(ConnectUnix(m_bus->SocketPath()));
        ASSERT_TRUE(Ping(idle.back().Get())) << i;
    }
    // One descriptor is left to the process: the new client's own.
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit tight = original;
    tight.rlim_cur = static_cast<rlim_t>(FreeDescriptorAfter(FreeDescriptorAfter(-1)));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    UniqueFd fresh = ConnectUnix(m_bus->SocketPath());
    std::optional<std::string> answer;
    if (fresh) answer = Ping(fresh.Get());
    ::setrlimit(RLIMIT_NOFILE, &original);

    ASSERT_TRUE(fresh);
    EXPECT_TRUE(answer);
    char byte;
    EXPECT_EQ(::recv(idle[0].Get(), &byte, 1, 0), 0) << "the oldest was closed";
    EXPECT_TRUE(Ping(idle[2].Get()));
}

TEST_F(GpibBusTest, BusProgramServesOtherProcesses) {
    std::string socket = HomePath("machine-bus.sock");
    std::string trace = HomePath("bus.trace");
    testing::ChildProcess bus(TOLK_GPIB_BUS_PROGRAM,
                              {"--socket", socket, "--trace", trace, "--device", "9=echo"});
    ASSERT_TRUE(bus.Started());
    EXPECT_EQ(bus.ReadLine(), "tolk-gpib-bus: serving " + socket);

    setenv("TOLK_GPIB_BUS", socket.c_str(), 1);
    int ud = OpenDevice(9);
    ExpectEcho(ud);

    bus.Kill(SIGTERM);
    EXPECT_EQ(bus.Wait(), 0);
    std::ifstream traced(trace);
    std::string first, second;
    std::getline(traced, first);
    std::getline(traced, second);
    EXPECT_NE(first.find(" 9 > \"ID\""), std::string::npos) << first;
    EXPECT_NE(second.find(" 9 < \"ID\""), std::string::npos) << second;
    EXPECT_EQ(::access(socket.c_str(), F_OK), -1);  // the socket went with the bus
    EXPECT_EQ(ibwrt(ud, "ID", 2) & ERR, ERR);
    EXPECT_EQ(iberr(), ENEB);
}

// A client keeps its connection between calls. When the bus behind it ended
// and another serves the socket now, the next call must not fail on the dead
// connection: it goes again, once, on a new one.
TEST_F(GpibBusTest, ACallAfterTheBusWasReplacedReachesTheNewBus) {
    const std::string socket = HomePath("replaced-bus.sock");
    setenv("TOLK_GPIB_BUS", socket.c_str(), 1);
    for (const char* round : {"first bus", "second bus"}) {
        SCOPED_TRACE(round);
        testing::ChildProcess bus(TOLK_GPIB_BUS_PROGRAM,
                                  {"--socket", socket, "--device", "9=echo"});
        ASSERT_EQ(bus.ReadLine(), "tolk-gpib-bus: serving " + socket);
        const int ud = OpenDevice(9);
        for (int call = 0; call < 2; ++call) ExpectEcho(ud);
        bus.Kill(SIGTERM);
        EXPECT_EQ(bus.Wait(), 0);
    }
}

}  // namespace
}  // namespace tolk::sim
