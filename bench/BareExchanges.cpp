#include "bench/BareExchanges.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Platform/io/UnixSocket.h"

namespace bench {

namespace {

// Reads exactly `size` bytes; false when the peer closed or the socket failed.
bool ReadAll(int fd, char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

BareHttpExchange::BareHttpExchange(const std::string& address, unsigned command, std::string packet)
    : m_packet(std::move(packet)),
      m_upload("http://" + address + "/Upload"),
      m_respond("http://" + address + "/Respond"),
      m_easy(curl_easy_init()) {
    if (!m_easy) throw std::runtime_error("libcurl is not usable");
    const std::string disposition =
        "Content-Disposition: attachment; filename=\"" + std::to_string(command) + "\"";
    for (const std::string& line :
         {std::string("Content-Type: application/x-DoCommand"),
          std::string("User-Agent: DuVivozav_Uzozav"), disposition, std::string("Expect:")}) {
        m_putHeaders = curl_slist_append(m_putHeaders, line.c_str());
    }
    m_getHeaders = curl_slist_append(nullptr, "User-Agent: DuVivozav_Uzozav");
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &BareHttpExchange::Discard);
    curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &BareHttpExchange::ReadPacket);
    curl_easy_setopt(m_easy, CURLOPT_READDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
    curl_easy_setopt(m_easy, CURLOPT_TCP_NODELAY, 1L);
}

BareHttpExchange::~BareHttpExchange() {
    curl_slist_free_all(m_putHeaders);
    curl_slist_free_all(m_getHeaders);
    curl_easy_cleanup(m_easy);
}

bool BareHttpExchange::Exchange() {
    m_sent = 0;
    curl_easy_setopt(m_easy, CURLOPT_URL, m_upload.c_str());
    curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_packet.size()));
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_putHeaders);
    const CURLcode put = curl_easy_perform(m_easy);
    curl_easy_setopt(m_easy, CURLOPT_URL, m_respond.c_str());
    curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_getHeaders);
    const CURLcode get = curl_easy_perform(m_easy);
    return put == CURLE_OK && get == CURLE_OK;
}

size_t BareHttpExchange::Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

size_t BareHttpExchange::ReadPacket(char* buffer, size_t size, size_t count, void* self) {
    auto& exchange = *static_cast<BareHttpExchange*>(self);
    const size_t n = std::min(size * count, exchange.m_packet.size() - exchange.m_sent);
    exchange.m_packet.copy(buffer, n, exchange.m_sent);
    exchange.m_sent += n;
    return n;
}

UnixPingPong::UnixPingPong(size_t requestBytes, size_t replyBytes)
    : m_requestBytes(requestBytes), m_replyBytes(replyBytes) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw std::runtime_error("no socket pair");
    m_client = pair[0];
    m_server = pair[1];
    m_echo = std::thread([this] { Answer(); });
}

UnixPingPong::~UnixPingPong() {
    ::shutdown(m_client, SHUT_RDWR);
    m_echo.join();
    ::close(m_client);
    ::close(m_server);
}

bool UnixPingPong::Exchange() {
    const std::string request(m_requestBytes, 'q');
    std::vector<char> reply(m_replyBytes);
    return tolk::SendAll(m_client, request) && ReadAll(m_client, reply.data(), reply.size());
}

void UnixPingPong::Answer() {
    std::vector<char> request(m_requestBytes);
    const std::string reply(m_replyBytes, 'r');
    while (ReadAll(m_server, request.data(), request.size()) && tolk::SendAll(m_server, reply)) {
    }
}

void Comparison::Report(benchmark::State& state, const char* target) const {
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["suite_us"] = m_suite.count() * 1e6 / n;
    state.counters["bare_us"] = m_bare.count() * 1e6 / n;
    state.counters["ratio"] = m_bare.count() > 0 ? m_suite.count() / m_bare.count() : 0;
    state.SetLabel(target);
}

}  // namespace bench
