// One instrument exchange over HTTP (PUT "/Upload" of a packet, then GET
// "/Respond" of its reply) against the fake Ethernet instrument on loopback:
// through the suite's HTTP client, as the Ethernet connections and Remote
// make it, and through a bare libcurl client that keeps its connection, the
// yardstick the suite's client should stay close to.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Simulators/ethernet/EthernetInstrument.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/connections/HalvorWinHttp.h"
#include "bench/BareExchanges.h"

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

// The same two requests on one reused easy handle, with the same headers;
// libcurl linked as it is.
void BareCurlExchange(benchmark::State& state) {
    tolk::sim::EthernetInstrument instrument;
    bench::BareHttpExchange exchange(instrument.Address(), 21, kPacket);
    for (auto _ : state) {
        if (!exchange.Exchange()) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
}
BENCHMARK(BareCurlExchange)->Unit(benchmark::kMicrosecond);

}  // namespace
