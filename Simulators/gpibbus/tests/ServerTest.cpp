// The bus served on its socket: the bus program, one bus per socket, and
// requests that make no sense.
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Platform/io/UnixSocket.h"
#include "Simulators/gpibbus/tests/GpibTestFixture.h"

extern char** environ;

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
        {"unknown operation", std::string(1, '\x09') + sound.substr(1)},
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

TEST_F(GpibBusTest, BusProgramServesOtherProcesses) {
    std::string socket = HomePath("machine-bus.sock");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = TOLK_GPIB_BUS_PROGRAM;
    const char* argv[] = {program.c_str(), "--socket", socket.c_str(),
                          "--device",      "9=echo",   nullptr};
    pid_t pid = 0;
    ASSERT_EQ(
        posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ),
        0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    FILE* said = ::fdopen(out[0], "r");
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), said), nullptr);
    EXPECT_EQ(std::string(line), "tolk-gpib-bus: serving " + socket + "\n");

    setenv("TOLK_GPIB_BUS", socket.c_str(), 1);
    int ud = OpenDevice(9);
    EXPECT_EQ(ibwrt(ud, "ID", 2) & ERR, 0);
    char buffer[8] = {};
    EXPECT_EQ(ibrd(ud, buffer, sizeof(buffer)) & (ERR | END), END);
    EXPECT_STREQ(buffer, "ID");

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::fclose(said);
    EXPECT_EQ(::access(socket.c_str(), F_OK), -1);  // the socket went with the bus
    EXPECT_EQ(ibwrt(ud, "ID", 2) & ERR, ERR);
    EXPECT_EQ(iberr(), ENEB);
}

}  // namespace
}  // namespace tolk::sim
