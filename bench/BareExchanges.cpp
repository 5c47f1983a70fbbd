/*
 * Makes bare HTTP and Unix-socket round trips and turns timings into benchmark counters. A
 * UnixPingPong starts from a socket pair: Exchange writes and reads on the client end while Echo
 * serves the other, in a thread or in a second run of this program that reaches it through
 * RunEchoPeer. Both ends must agree on the two sizes, since the stream carries no lengths. Report
 * sorts the collected samples in place, so their order of measuring is lost after it.
 */
#include "bench/BareExchanges.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "Platform/io/UnixSocket.h"

namespace bench {

namespace {

// Reads exactly `size` bytes; false when the peer closed or the socket failed.
bool ReadAll(int fd, char* data, size_t size) {
    // A stream socket keeps no message boundaries, so a 64-byte reply may arrive as 40 and then 24
    // bytes. An interrupted read counts as a failure too.
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Answers each request of `requestBytes` on `fd` with `replyBytes` until
// the peer closes.
void Echo(int fd, size_t requestBytes, size_t replyBytes) {
    std::vector<char> request(requestBytes);
    const std::string reply(replyBytes, 'r');
    while (ReadAll(fd, request.data(), request.size()) && tolk::SendAll(fd, reply)) {
    }
}

// The descriptor of the echoing process's socket.
constexpr int kEchoPeerFd = 3;

// A size argument: a whole number of bytes above zero, else 0.
size_t SizeArgument(const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // strtoull would wrap "-1" to a huge number, hence the look at the first character. "512"
    // gives 512; "12x" stops at the x and gives 0, as does a number out of range.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return 0;
    return static_cast<size_t>(value);
}

}  // namespace

BareHttpExchange::BareHttpExchange(const std::string& address, unsigned command, std::string packet)
    : m_packet(std::move(packet)),
      m_upload("http://" + address + "/Upload"),
      m_respond("http://" + address + "/Respond"),
      m_easy(curl_easy_init()) {
    if (!m_easy) throw std::runtime_error("libcurl is not usable");
    // The requests carry the bytes the suite's carry, header for header and
    // in the same order, so that the instrument has the same to read.
    const std::string disposition =
        "Content-Disposition: attachment; filename=\"" + std::to_string(command) + "\"";
    // "Expect:" with nothing after the colon makes libcurl leave that header out, so it never
    // holds a larger body back to wait for "100 Continue".
    for (const std::string& line :
         {std::string("Content-Type: application/x-DoCommand"),
          std::string("User-Agent: DuVivozav_Uzozav"), disposition, std::string("Expect:"),
          std::string("Cache-Control: no-cache"), std::string("Pragma: no-cache")}) {
        m_putHeaders = curl_slist_append(m_putHeaders, line.c_str());
    }
    for (const char* line :
         {"User-Agent: DuVivozav_Uzozav", "Cache-Control: no-cache", "Pragma: no-cache"}) {
        m_getHeaders = curl_slist_append(m_getHeaders, line);
    }
    const std::string referrer = "http://" + address + "/";
    curl_easy_setopt(m_easy, CURLOPT_REFERER, referrer.c_str());
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &BareHttpExchange::Discard);
    curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_TCP_NODELAY, 1L);
}

BareHttpExchange::~BareHttpExchange() {
    curl_slist_free_all(m_putHeaders);
    curl_slist_free_all(m_getHeaders);
    curl_easy_cleanup(m_easy);
}

bool BareHttpExchange::Exchange() {
    // The packet goes out with the headers, in one write.
    curl_easy_setopt(m_easy, CURLOPT_URL, m_upload.c_str());
    // The explicit size lets a packet containing zero bytes go out whole; libcurl would otherwise
    // measure it as a C string. POSTFIELDS keeps only the pointer, so m_packet must stay unchanged
    // during the transfer.
    curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_packet.size()));
    curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, m_packet.data());
    curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, "PUT");
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_putHeaders);
    const CURLcode put = curl_easy_perform(m_easy);
    curl_easy_setopt(m_easy, CURLOPT_URL, m_respond.c_str());
    // The handle is reused, so the PUT's settings must be undone: HTTPGET drops the body and the
    // null CUSTOMREQUEST restores the verb, or this request would go out as PUT.
    curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_getHeaders);
    const CURLcode get = curl_easy_perform(m_easy);
    return put == CURLE_OK && get == CURLE_OK;
}

// libcurl takes a return value other than the size offered as a write error and ends the transfer,
// so the whole size is claimed.
size_t BareHttpExchange::Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

UnixPingPong::UnixPingPong(size_t requestBytes, size_t replyBytes, EchoEnd echo)
    : m_requestBytes(requestBytes), m_replyBytes(replyBytes) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw std::runtime_error("no socket pair");
    m_client = pair[0];
    m_server = pair[1];
    if (echo == EchoEnd::Process) {
        StartProcess();
    } else {
        m_echo = std::thread([this] { Echo(m_server, m_requestBytes, m_replyBytes); });
    }
}

// Starts this program again as the echoing process, with the server end of
// the pair as its descriptor 3 (then the child's alone), and waits for its
// first answer.
void UnixPingPong::StartProcess() {
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string request = std::to_string(m_requestBytes);
    const std::string reply = std::to_string(m_replyBytes);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(EchoPeerArgument()),
                    const_cast<char*>(request.c_str()), const_cast<char*>(reply.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The descriptors are close-on-exec; the copy made by dup2 is not, so it stays open in the new
    // program.
    posix_spawn_file_actions_adddup2(&actions, m_server, kEchoPeerFd);
    const int error =
        posix_spawn(&m_echoProcess, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(m_server);
    // With this program's copy closed, a child that dies early shows as end of stream in the first
    // Exchange instead of leaving it waiting. The -1 tells Stop that there is nothing left to
    // close.
    m_server = -1;
    // A constructor that throws gets no destructor call, so both failure paths clean up here
    // themselves.
    if (error != 0) {
        m_echoProcess = -1;
        ::close(m_client);
        throw std::runtime_error("the echoing process cannot be started");
    }
    // The first answer waits for the program to start; it is not measured.
    if (!Exchange()) {
        Stop();
        throw std::runtime_error("the echoing process does not answer");
    }
}

UnixPingPong::~UnixPingPong() {
    Stop();
}

// Shutting down the client end makes Echo's read return 0, so the thread or process finishes and
// the waits below can end. The server end is closed last because the thread uses it until joined.
void UnixPingPong::Stop() {
    ::shutdown(m_client, SHUT_RDWR);
    if (m_echo.joinable()) m_echo.join();
    if (m_echoProcess > 0) {
        while (::waitpid(m_echoProcess, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(m_client);
    if (m_server >= 0) ::close(m_server);
}

bool UnixPingPong::Exchange() {
    const std::string request(m_requestBytes, 'q');
    std::vector<char> reply(m_replyBytes);
    // Echo reads a whole request before it answers, and this side sends it all before reading, so
    // large messages never block both ends in sending.
    return tolk::SendAll(m_client, request) && ReadAll(m_client, reply.data(), reply.size());
}

const char* EchoPeerArgument() {
    return "--bare-echo-peer";
}

int RunEchoPeer(int argc, char** argv) {
    const size_t request = argc == 4 ? SizeArgument(argv[2]) : 0;
    const size_t reply = argc == 4 ? SizeArgument(argv[3]) : 0;
    // A request size of zero would let ReadAll succeed without reading, and Echo would answer
    // without waiting for a request.
    if (request == 0 || reply == 0) {
        std::fprintf(stderr, "%s: usage: %s REQUEST_BYTES REPLY_BYTES (socket on descriptor %d)\n",
                     argv[0], EchoPeerArgument(), kEchoPeerFd);
        return 2;
    }
    Echo(kEchoPeerFd, request, reply);
    return 0;
}

namespace {

// The value below which `share` of the samples lie (nearest rank); 0 for
// none. Sorts the samples.
double Percentile(std::vector<double>& samples, double share) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    // Adding 0.5 before truncating picks the nearest index: 10 samples at 0.99 give 8.91 + 0.5, so
    // index 9, the largest; 4 samples at 0.5 give index 2, the upper middle one. Without the
    // return for no samples, size() - 1 would wrap.
    const auto rank = static_cast<size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

double Ratio(double suite, double bare) {
    return bare > 0 ? suite / bare : 0;
}

}  // namespace

double Comparison::ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Comparison::Report(benchmark::State& state, const std::string& label) {
    const double suiteMedian = Percentile(m_suite, 0.5);
    const double bareMedian = Percentile(m_bare, 0.5);
    const double suiteP99 = Percentile(m_suite, 0.99);
    const double bareP99 = Percentile(m_bare, 0.99);
    state.counters["suite_us"] = suiteMedian * 1e6;
    state.counters["bare_us"] = bareMedian * 1e6;
    state.counters["ratio"] = Ratio(suiteMedian, bareMedian);
    state.counters["suite_p99_us"] = suiteP99 * 1e6;
    state.counters["bare_p99_us"] = bareP99 * 1e6;
    state.counters["ratio_p99"] = Ratio(suiteP99, bareP99);
    // Each list is sorted by itself, so the median CPU time may come from another call than the
    // median duration.
    state.counters["suite_cpu_us"] = Percentile(m_suiteCpu, 0.5) * 1e6;
    state.counters["bare_cpu_us"] = Percentile(m_bareCpu, 0.5) * 1e6;
    if (m_asideCounter) state.counters[m_asideCounter] = Percentile(m_aside, 0.5) * 1e6;
    state.SetLabel(label);
}

}  // namespace bench
