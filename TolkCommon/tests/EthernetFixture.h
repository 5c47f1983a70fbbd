// A fake Ethernet instrument on loopback, the configuration that names it
// and the helpers the tests of both Ethernet connections share.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "LogFixture.h"
#include "Simulators/ethernet/EthernetInstrument.h"
#include "TolkCommon/instrument/InstrMsg.h"
#include "TolkCommon/tests/Eventually.h"

namespace tolk::testing {

inline constexpr char kConfigurationKey[] = "Software\\Halvor\\Instruments\\Ixtal\\Configurations";

class EthernetFixture : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        LogSettings(4);
        ConfigureUrl(m_instrument.Address());
    }
    static void ConfigureUrl(const std::string& url) {
        Put(std::string(kConfigurationKey) + "\\Drevin_1", "URL",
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

}  // namespace tolk::testing
