// A fake Ethernet instrument on loopback, the configuration that names it
// and the helpers the tests of both Ethernet connections share.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogFixture.h"
#include "Simulators/ethernet/EthernetInstrument.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "TolkCommon/tests/Eventually.h"

namespace tolk::testing {

inline constexpr char kConfigurationKey[] = "Software\\Halvor\\Instruments\\Ixtal\\Configurations";

// How a connection takes each answer the instrument may give to an
// exchange: its result, the fetches it makes after the upload and what it
// logs. Both Ethernet connections follow the same rules.
struct AnswerCase {
    const char* name;
    sim::EthernetScript script;
    int result;
    size_t fetches;
    const char* logged;
};

inline std::vector<AnswerCase> AnswerCases() {
    using sim::EthernetAnswer;
    const std::string packet = sim::EmptyPacket(0);
    return {

        {"empty body",
         {EthernetAnswer::Reply(200), {EthernetAnswer::Reply(200, "")}},
         -1,
         1,
         "read: reply of 0 bytes is no packet"},
        {"short body",
         {EthernetAnswer::Reply(200), {EthernetAnswer::Reply(200, "\1\2\3")}},
         -1,
         1,
         "read: reply of 3 bytes is no packet"},
        {"upload 500",
         {EthernetAnswer::Reply(500), {}},
         -1,
         0,
         "write: Http status error 500 (0x1f4)"},
        {"reply 500",
         {EthernetAnswer::Reply(200), {EthernetAnswer::Reply(500, packet)}},
         -1,
         1,
         "read: status code is 500"},
        {"404 then 200",
         {EthernetAnswer::Reply(200),
          {EthernetAnswer::Reply(404), EthernetAnswer::Reply(200, packet)}},
         0,
         2,
         nullptr},
        {"404 twice with a packet",
         {EthernetAnswer::Reply(200), {EthernetAnswer::Reply(404, packet)}},
         0,
         2,
         nullptr},
        {"404 twice without one",
         {EthernetAnswer::Reply(200), {EthernetAnswer::Reply(404)}},
         -1,
         2,
         "read: reply of 0 bytes is no packet"},
        {"404 then 500",
         {EthernetAnswer::Reply(200),
          {EthernetAnswer::Reply(404), EthernetAnswer::Reply(500, packet)}},
         -1,
         2,
         "read: status code retry is 500"},
        {"dropped reply",
         {EthernetAnswer::Reply(200), {EthernetAnswer::Dropped()}},
         -1,
         1,
         "read failed"},
    };
}

class EthernetFixture : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        LogSettings(4);
        ConfigureUrl(m_instrument.Address());
    }
    static void ConfigureUrl(const std::string& url) {
        PutRegistry(std::string(kConfigurationKey) + "\\Drevin_1", "URL",
                    tolk::RegistryValue::FromString(url));
    }
    static std::string Packet(const CInstrMsg& message) {
        CInstrMsg& m = const_cast<CInstrMsg&>(message);
        return std::string(reinterpret_cast<const char*>(m.GetBufferPtr()),
                           static_cast<size_t>(m.GetBufferByteCount()));
    }
    // Runs `exchange` on another thread and moves virtual time on until it
    // returns; answers its result. Time stands still until the instrument
    // has seen `arrivedFirst` requests, so that the steps before them finish
    // on the wire and not by their time-out; it moves `moveAtMost` at most,
    // so that a later time-out of the same exchange never races the first.
    int WhileTimePasses(const std::function<int()>& exchange, size_t arrivedFirst = 0,
                        tolk::Clock::Duration moveAtMost = std::chrono::hours(1)) {
        std::atomic<bool> done{false};
        int result = 0;
        std::thread worker([&] {
            result = exchange();
            done = true;
        });
        EXPECT_TRUE(m_instrument.WaitForRequests(arrivedFirst));
        const tolk::Clock::Duration step = std::chrono::milliseconds(50);
        tolk::Clock::Duration moved{};
        bool ended = Eventually([&] {
            if (moved < moveAtMost) {
                Clock().Advance(step);
                moved += step;
            }
            return done.load();
        });
        m_instrument.ReleaseStalls();
        worker.join();
        EXPECT_TRUE(ended);
        return result;
    }
    bool Logged(const std::string& text) const {
        return LogText("log.txt").find(text) != std::string::npos;
    }

    sim::EthernetInstrument m_instrument;
};

// The fixture of one Ethernet connection class: a connection of
// configuration "Drevin_1" to the fake instrument and one exchange on it.
template <typename Connection>
class EthernetConnectionFixture : public EthernetFixture {
protected:
    std::unique_ptr<Connection> Connect(int flags = 0) {
        auto connection = std::make_unique<Connection>(nullptr, "Drevin_1");
        connection->SetIdentification("Drevin_1", "Ixtal", flags);
        return connection;
    }
    int Send(Connection& connection, unsigned command) {
        m_request.Reset();
        m_request.BuildRequest(command);
        m_reply.Reset();
        m_reply.SetIsEncoding(false);
        return connection.Transact(&m_request, &m_reply);
    }

    CInstrMsg m_request;
    CInstrMsg m_reply;
};

}  // namespace tolk::testing
