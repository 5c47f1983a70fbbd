// One instrument exchange over HTTP (PUT "/Upload" of a packet, then GET
// "/Respond" of its reply) against the fake Ethernet instrument on loopback:
// through the suite's HTTP client, as the Ethernet connections and Remote
// make it, and through a bare libcurl client that keeps its connection, the
// yardstick the suite's client should stay close to.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "Simulators/ethernet/EthernetInstrument.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/connections/HalvorWinHttp.h"

namespace {

const std::string kPacket = tolk::sim::EmptyPacket(21);

void SuiteClientExchange(benchmark::State& state) {
    tolk::sim::EthernetInstrument instrument;
    CHalvorWinHttp http;
    if (!http.Initialize()) throw std::runtime_error("libcurl is not usable");
    auto session = http.WinHttpOpen("Bench");
    auto connection = http.WinHttpConnect(session.get(), instrument.Address(), ethernet::kPort);
    const std::string referrer = ethernet::ReferrerOf(instrument.Address());
    const std::string disposition =
        ethernet::DispositionHeader(ethernet::FileNameOf(kPacket.data()));
    std::vector<char> reply(8192);
    for (auto _ : state) {
        auto upload = http.WinHttpOpenRequest(connection.get(), "PUT", "/Upload", referrer, true);
        http.WinHttpAddRequestHeaders(upload.get(), ethernet::kContentTypeHeader, true);
        http.WinHttpAddRequestHeaders(upload.get(), ethernet::kUserAgentHeader, true);
        bool ok =
            http.WinHttpSendRequest(upload.get(), disposition, kPacket.data(), kPacket.size()) &&
            http.WinHttpReceiveResponse(upload.get());
        auto fetch = http.WinHttpOpenRequest(connection.get(), "GET", "/Respond", referrer, true);
        http.WinHttpAddRequestHeaders(fetch.get(), ethernet::kUserAgentHeader, true);
        size_t read = 0;
        ok = ok && http.WinHttpSendRequest(fetch.get(), {}, nullptr, 0) &&
             http.WinHttpReceiveResponse(fetch.get()) &&
             http.WinHttpReadData(fetch.get(), reply.data(), reply.size(), &read);
        if (!ok) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(SuiteClientExchange)->Unit(benchmark::kMicrosecond);

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

size_t ReadPacket(char* buffer, size_t size, size_t count, void* offset) {
    size_t& sent = *static_cast<size_t*>(offset);
    size_t n = std::min(size * count, kPacket.size() - sent);
    kPacket.copy(buffer, n, sent);
    sent += n;
    return n;
}

// The same two requests on one reused easy handle, with the same headers;
// libcurl linked as it is.
void BareCurlExchange(benchmark::State& state) {
    tolk::sim::EthernetInstrument instrument;
    CURL* easy = curl_easy_init();
    const std::string base = "http://" + instrument.Address();
    curl_slist* putHeaders = nullptr;
    for (const char* line :
         {"Content-Type: application/x-DoCommand", "User-Agent: DuVivozav_Uzozav",
          "Content-Disposition: attachment; filename=\"21\"", "Expect:"}) {
        putHeaders = curl_slist_append(putHeaders, line);
    }
    curl_slist* getHeaders = curl_slist_append(nullptr, "User-Agent: DuVivozav_Uzozav");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &ReadPacket);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    const std::string upload = base + "/Upload";
    const std::string respond = base + "/Respond";
    for (auto _ : state) {
        size_t sent = 0;
        curl_easy_setopt(easy, CURLOPT_READDATA, &sent);
        curl_easy_setopt(easy, CURLOPT_URL, upload.c_str());
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(kPacket.size()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, putHeaders);
        CURLcode put = curl_easy_perform(easy);
        curl_easy_setopt(easy, CURLOPT_URL, respond.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, getHeaders);
        CURLcode get = curl_easy_perform(easy);
        if (put != CURLE_OK || get != CURLE_OK) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    curl_slist_free_all(putHeaders);
    curl_slist_free_all(getHeaders);
    curl_easy_cleanup(easy);
}
BENCHMARK(BareCurlExchange)->Unit(benchmark::kMicrosecond);

}  // namespace
