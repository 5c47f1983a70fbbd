// The bus calls with no bus to talk to: each fails as with no board.
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/gpib/BusProtocol.h"
#include "Platform/gpib/Gpib.h"
#include "Platform/io/UnixSocket.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

class GpibWithoutBus : public testing::TolkTest {};

TEST_F(GpibWithoutBus, EveryCallFailsAsWithNoBoard) {
    const Addr4882_t list[] = {MakeAddr(4, 0), NOADDR};
    char buffer[8];
    short listener = 0;
    const struct {
        const char* name;
        std::function<int()> call;
    } calls[] = {
        {"ibfind board", [] { return ibfind("GPIB0"); }},
        {"ibfind device", [] { return ibfind("DEV4"); }},
        {"ibdev", [] { return ibdev(0, 4, NO_SAD, T3s, 1, 0); }},
        {"ibtmo", [] { return ibtmo(0, T3s); }},
        {"ibsic", [] { return ibsic(0); }},
        {"ibln", [&] { return ibln(0, 4, NO_SAD, &listener); }},
        {"SendIFC", [] { return SendIFC(0); }},
        {"Send", [] { return Send(0, MakeAddr(4, 0), "ID", 2, DABend); }},
        {"Receive", [&] { return Receive(0, MakeAddr(4, 0), buffer, 8, STOPend); }},
        {"TriggerList", [&] { return TriggerList(0, list); }},
    };
    for (const char* socket : {static_cast<const char*>(nullptr), "/nonexistent/gpib.sock"}) {
        if (socket) {
            setenv("TOLK_GPIB_BUS", socket, 1);
        } else {
            unsetenv("TOLK_GPIB_BUS");
        }
        for (const auto& c : calls) {
            SCOPED_TRACE(c.name);
            c.call();
            EXPECT_EQ(ibsta() & (ERR | CIC), ERR);
            EXPECT_EQ(iberr(), ENEB);
        }
    }
    unsetenv("TOLK_GPIB_BUS");
}

// A bus path that names no socket is said once, with the path and why.
TEST_F(GpibWithoutBus, ABusPathThatNamesNoSocketIsSaidOnce) {
    std::vector<std::string> said;
    SetGpibReporter([&](const std::string& line) { said.push_back(line); });
    WriteFile(HomePath("plain"), "");
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {HomePath("missing.sock"), "No such file or directory"},
        {HomePath("plain"), "it is not a socket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        said.clear();
        setenv("TOLK_GPIB_BUS", c.path.c_str(), 1);
        for (int call = 0; call < 3; ++call) ibdev(0, 6, NO_SAD, T3s, 1, 0);
        EXPECT_EQ(said, (std::vector<std::string>{"IEEE-488: TOLK_GPIB_BUS names " + c.path +
                                                  ", which cannot be used (" + c.why +
                                                  "); every bus call fails"}));
    }
    unsetenv("TOLK_GPIB_BUS");
    SetGpibReporter({});
}

// A bus that hangs used to block its client without limit in connect (the
// bus no longer accepted, its queue was full) or in send (it took no
// request). Now every call ends after the client's 30 s on the suite's
// clock, as with no board.
TEST_F(GpibWithoutBus, AHungBusCostsThirtySecondsOfClockTimeAtMost) {
    const std::string big(gpibwire::kMaxData, 'x');
    const struct {
        const char* name;
        int backlog;
        std::function<int()> call;
    } cases[] = {
        {"queue full", 0, [] { return ibfind("GPIB0"); }},
        {"no answer", 64, [] { return ibfind("GPIB0"); }},
        {"request not taken", 64,
         [&] {
             return Send(0, MakeAddr(4, 0), big.data(), static_cast<long>(big.size()), DABend);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = HomePath(std::string("hung-") + std::to_string(c.backlog));
        auto address = UnixAddress(path);
        UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<sockaddr*>(&*address), sizeof(*address)),
                  0);
        ASSERT_EQ(::listen(listener.Get(), c.backlog), 0);
        UniqueFd waiting = ConnectUnix(path, GetClock().Now());  // never accepted either
        ASSERT_TRUE(waiting);
        setenv("TOLK_GPIB_BUS", path.c_str(), 1);
        const auto start = GetClock().Now();
        auto [status, error] = WhileTimeMoves([&] {
            c.call();
            return std::make_pair(ibsta(), iberr());
        });
        EXPECT_GE(GetClock().Now() - start, std::chrono::seconds(30));
        EXPECT_EQ(status & ERR, ERR);
        EXPECT_EQ(error, ENEB);
        unsetenv("TOLK_GPIB_BUS");
        ::unlink(path.c_str());
    }
}

// A bus that sends more than the one frame answering a request is talking
// nonsense: the call fails as with no board, and the stray frame is not left
// to answer the next request.
TEST_F(GpibWithoutBus, ABusThatAnswersTwiceFailsAsWithNoBoard) {
    const std::string reply = gpibwire::Frame(gpibwire::EncodeReply(gpibwire::Reply{}));
    const struct {
        int copies;
        bool fails;
    } cases[] = {{1, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        const std::string path = HomePath("answers-" + std::to_string(c.copies));
        UniqueFd listener = ListenUnix(path, 4);
        ASSERT_TRUE(listener);
        std::thread bus([&] {
            // Bounded in real time, in case the call never comes.
            pollfd incoming{listener.Get(), POLLIN, 0};
            if (::poll(&incoming, 1, 10000) != 1) return;
            UniqueFd client(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            std::string request;
            char chunk[256];
            ssize_t n = 0;
            while ((request.size() < 4 ||
                    request.size() < 4 + gpibwire::FrameLength(request.data())) &&
                   (n = ::recv(client.Get(), chunk, sizeof(chunk), 0)) > 0)
                request.append(chunk, static_cast<size_t>(n));
            std::string answer;
            for (int i = 0; i < c.copies; ++i) answer += reply;
            SendAll(client.Get(), answer);
        });
        setenv("TOLK_GPIB_BUS", path.c_str(), 1);
        ibfind("GPIB0");
        const bool failed = (ibsta() & ERR) != 0;
        const int error = iberr();
        unsetenv("TOLK_GPIB_BUS");
        bus.join();
        EXPECT_EQ(failed, c.fails);
        if (c.fails) {
            EXPECT_EQ(error, ENEB);
        }
    }
}

// A bus that sends its reply a byte at a time, and never all of it, keeps
// the client no longer than its patience: every byte that comes must not
// start the wait again.
TEST_F(GpibWithoutBus, ABusThatTricklesItsReplyCostsThirtySecondsOfClockTimeAtMost) {
    const std::string path = HomePath("trickling");
    UniqueFd listener = ListenUnix(path, 4);
    ASSERT_TRUE(listener);
    std::atomic<bool> clientGone{false};
    std::thread bus([&] {
        // Bounded in real time, in case the call never comes.
        pollfd incoming{listener.Get(), POLLIN, 0};
        if (::poll(&incoming, 1, 10000) != 1) return;
        UniqueFd client(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        // The header of the longest reply, then a byte per millisecond.
        const std::string header =
            gpibwire::Frame(std::string(gpibwire::kMaxBody, 'x')).substr(0, 4);
        if (!SendAll(client.Get(), header)) return;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp && SendAll(client.Get(), "x")) {
            pollfd closed{client.Get(), POLLRDHUP, 0};
            if (::poll(&closed, 1, 1) == 1) break;
        }
        clientGone = std::chrono::steady_clock::now() < giveUp;
    });
    setenv("TOLK_GPIB_BUS", path.c_str(), 1);
    const auto start = GetClock().Now();
    auto [status, error] = WhileTimeMoves([] {
        ibfind("GPIB0");
        return std::make_pair(ibsta(), iberr());
    });
    EXPECT_GE(GetClock().Now() - start, std::chrono::seconds(30));
    unsetenv("TOLK_GPIB_BUS");
    bus.join();
    EXPECT_EQ(status & ERR, ERR);
    EXPECT_EQ(error, ENEB);
    EXPECT_TRUE(clientGone) << "the client read on until the bus stopped";
}

TEST_F(GpibWithoutBus, TimeoutSettings) {
    EXPECT_EQ(TimeoutDuration(TNONE).count(), 0);
    EXPECT_EQ(TimeoutDuration(T10us), std::chrono::microseconds(10));
    EXPECT_EQ(TimeoutDuration(T3s), std::chrono::seconds(3));
    EXPECT_EQ(TimeoutDuration(T1000s), std::chrono::seconds(1000));
    EXPECT_EQ(TimeoutDuration(18).count(), 0);
    EXPECT_EQ(T3s, 12);
}

}  // namespace
}  // namespace tolk
