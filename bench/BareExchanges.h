// The yardsticks of the benchmarks: exchanges made as bare as the system
// allows, which the suite's own paths are measured against.
//
// BareHttpExchange is one instrument exchange over HTTP (PUT "/Upload" of a
// packet, GET "/Respond" of its reply) through libcurl, linked as it is, on
// one reused easy handle that keeps its connection, with the requests' bytes
// those of the suite's. UnixPingPong is a
// request of a given size over a connected Unix-domain socket pair and its
// reply from an echoing thread, or from an echoing process (this program
// started again with EchoPeerArgument(), see RunEchoPeer) where the suite's
// path crosses a process boundary too.
#pragma once

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace bench {

class BareHttpExchange {
public:
    // Exchanges `packet`, the packet of `command`, with the instrument at
    // "a.b.c.d:port".
    BareHttpExchange(const std::string& address, unsigned command, std::string packet);
    ~BareHttpExchange();
    BareHttpExchange(const BareHttpExchange&) = delete;
    BareHttpExchange& operator=(const BareHttpExchange&) = delete;

    // One PUT/GET pair; false when either failed.
    bool Exchange();

private:
    static size_t Discard(char*, size_t size, size_t count, void*);

    std::string m_packet;
    std::string m_upload;
    std::string m_respond;
    CURL* m_easy = nullptr;
    curl_slist* m_putHeaders = nullptr;
    curl_slist* m_getHeaders = nullptr;
};

// Where the echoing end of a UnixPingPong runs.
enum class EchoEnd { Thread, Process };

class UnixPingPong {
public:
    // Requests of `requestBytes`, answered with `replyBytes` by `echo`.
    // Throws std::runtime_error when the socket or the process cannot be
    // made.
    UnixPingPong(size_t requestBytes, size_t replyBytes, EchoEnd echo = EchoEnd::Thread);
    // Ends the echoing thread or process.
    ~UnixPingPong();
    UnixPingPong(const UnixPingPong&) = delete;
    UnixPingPong& operator=(const UnixPingPong&) = delete;

    // One request and its whole reply; false when the socket failed.
    bool Exchange();

private:
    void StartProcess();
    // Ends the echoing end and closes the socket.
    void Stop();

    size_t m_requestBytes;
    size_t m_replyBytes;
    int m_client = -1;
    int m_server = -1;
    std::thread m_echo;
    pid_t m_echoProcess = -1;
};

// The first argument that makes the benchmark program the echoing process
// of a UnixPingPong: "<program> <it> <request bytes> <reply bytes>", the
// socket as descriptor 3.
const char* EchoPeerArgument();
// The echoing process's work: answers until the socket closes. Its exit
// code: 0 when the peer closed, 2 (with a one-line error) for bad
// arguments.
int RunEchoPeer(int argc, char** argv);

// The times of a suite's path and of its yardstick, taken call by call and
// interleaved, reported per call as medians ("suite_us", "bare_us" and
// their "ratio") and 99th percentiles ("suite_p99_us", "bare_p99_us",
// "ratio_p99"); beside them the median CPU time the measuring thread spent
// on each ("suite_cpu_us", "bare_cpu_us"), which tells the work of the
// suite's own thread apart from its waits on its peers; a second yardstick,
// shown beside them but not in the ratios, as the counter named at
// construction (its median).
class Comparison {
public:
    Comparison() = default;
    explicit Comparison(const char* asideCounter) : m_asideCounter(asideCounter) {}

    // Runs `suite`, then `bare`, each timed; false when either answered false.
    template <class Suite, class Bare>
    bool Measure(Suite suite, Bare bare) {
        const double startCpu = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const bool suiteDone = suite();
        const auto between = std::chrono::steady_clock::now();
        const double betweenCpu = ThreadCpuSeconds();
        const bool bareDone = bare();
        const auto end = std::chrono::steady_clock::now();
        const double endCpu = ThreadCpuSeconds();
        m_suite.push_back(Seconds(between - start).count());
        m_bare.push_back(Seconds(end - between).count());
        m_suiteCpu.push_back(betweenCpu - startCpu);
        m_bareCpu.push_back(endCpu - betweenCpu);
        return suiteDone && bareDone;
    }
    // As above, then runs the second yardstick `aside`, timed.
    template <class Suite, class Bare, class Aside>
    bool Measure(Suite suite, Bare bare, Aside aside) {
        const bool done = Measure(suite, bare);
        const auto start = std::chrono::steady_clock::now();
        const bool asideDone = aside();
        m_aside.push_back(Seconds(std::chrono::steady_clock::now() - start).count());
        return done && asideDone;
    }
    // The counters, and `label` (the configuration and the target).
    void Report(benchmark::State& state, const std::string& label);

private:
    using Seconds = std::chrono::duration<double>;

    // The CPU time the calling thread has used so far.
    static double ThreadCpuSeconds();

    std::vector<double> m_suite;
    std::vector<double> m_bare;
    std::vector<double> m_suiteCpu;
    std::vector<double> m_bareCpu;
    const char* m_asideCounter = nullptr;
    std::vector<double> m_aside;
};

}  // namespace bench
