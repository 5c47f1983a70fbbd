// One instrument exchange over HTTP (PUT "/Upload" of a packet, then GET
// "/Respond" of its reply) against the fake Ethernet instrument on loopback:
// through the suite's HTTP client, as the Ethernet connections and Remote
// make it, interleaved call by call with a bare libcurl client that keeps
// its connection, the yardstick the suite's client should stay close to
// (target: median ratio at most 1.1). Measured with the client and the
// instrument on one CPU, and with the client on one CPU and the instrument
// on a second (bench/Placement.h); each comparison is repeated and its
// figures are given over the repetitions.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Simulators/ethernet/EthernetInstrument.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/connections/HalvorWinHttp.h"
#include "bench/BareExchanges.h"
#include "bench/Placement.h"

namespace {

const std::string kPacket = tolk::sim::EmptyPacket(21);

// The suite's client on one connection to the instrument.
class SuiteExchange {
public:
    explicit SuiteExchange(const std::string& address)
        : m_referrer(ethernet::ReferrerOf(address)),
          m_disposition(ethernet::DispositionHeader(ethernet::FileNameOf(kPacket.data()))),
          m_reply(8192) {
        if (!m_http.Initialize()) throw std::runtime_error("libcurl is not usable");
        m_session = m_http.WinHttpOpen("Bench");
        m_connection = m_http.WinHttpConnect(m_session.get(), address, ethernet::kPort);
    }

    bool Exchange() {
        auto upload =
            m_http.WinHttpOpenRequest(m_connection.get(), "PUT", "/Upload", m_referrer, true);
        m_http.WinHttpAddRequestHeaders(upload.get(), ethernet::kContentTypeHeader, true);
        m_http.WinHttpAddRequestHeaders(upload.get(), ethernet::kUserAgentHeader, true);
        bool ok = m_http.WinHttpSendRequest(upload.get(), m_disposition, kPacket.data(),
                                            kPacket.size()) &&
                  m_http.WinHttpReceiveResponse(upload.get());
        auto fetch =
            m_http.WinHttpOpenRequest(m_connection.get(), "GET", "/Respond", m_referrer, true);
        m_http.WinHttpAddRequestHeaders(fetch.get(), ethernet::kUserAgentHeader, true);
        size_t read = 0;
        ok = ok && m_http.WinHttpSendRequest(fetch.get(), {}, nullptr, 0) &&
             m_http.WinHttpReceiveResponse(fetch.get()) &&
             m_http.WinHttpReadData(fetch.get(), m_reply.data(), m_reply.size(), &read);
        benchmark::DoNotOptimize(read);
        return ok;
    }

private:
    CHalvorWinHttp m_http;
    std::string m_referrer;
    std::string m_disposition;
    std::vector<char> m_reply;
    std::unique_ptr<CHalvorWinHttp::Session> m_session;
    std::unique_ptr<CHalvorWinHttp::Connection> m_connection;
};

void HttpExchange(benchmark::State& state, bench::Cpus cpus) {
    tolk::sim::EthernetInstrument instrument;
    SuiteExchange suite(instrument.Address());
    bench::BareHttpExchange bare(instrument.Address(), 21, kPacket);
    const bench::Placement placement(cpus);
    bench::Comparison comparison;
    bench::CheckPlaced(state, placement);
    for (auto _ : state) {
        if (!comparison.Measure([&] { return suite.Exchange(); },
                                [&] { return bare.Exchange(); })) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    comparison.Report(state, "one PUT/GET pair on a kept connection; " + placement.Label() +
                                 "; target median ratio <= 1.1");
}
const bool g_httpExchangeRegistered = [] {
    bench::RegisterInBothPlacements(
        "HttpExchange", HttpExchange, [](benchmark::internal::Benchmark* case_) {
            case_->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
        });
    return true;
}();

}  // namespace
