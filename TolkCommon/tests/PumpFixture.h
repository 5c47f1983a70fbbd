// A pump connected through a connection table of the test's own, for the
// tests of the instrument core: the records of PumpRecords.h, an instrument
// that counts how often it leaves remote mode, and scripted connections.
#pragma once

#include <atomic>

#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/tests/InstrumentFixture.h"
#include "TolkCommon/tests/PumpRecords.h"
#include "TolkCommon/tests/ScriptedConnection.h"

namespace tolk::testing {

// An instrument whose remote-mode changes are counted.
class Pump : public CInstrument {
public:
    explicit Pump(InstrumentCommands* commands, const char* name = "Pump")
        : CInstrument(commands, name) {}
    bool EnterRemoteMode(bool enter) override {
        const bool answer = CInstrument::EnterRemoteMode(enter);
        if (!enter) ++exits;  // counted once the request went out
        return answer;
    }
    RemoteWatchdog& Watchdog() { return m_RemoteWatchdog; }
    std::atomic<int> exits{0};
};

// The pump's status reply: pressure, error count, an empty status text.
inline Bytes StatusReply(float pressure, uint16_t errors, uint16_t code = 0) {
    Bytes payload;
    AppendFloat(payload, pressure);
    AppendU16(payload, errors);
    AppendText(payload, "");
    return ReplyWithCode(code, payload);
}

// The payload of a request packet: between the header and the checksum.
inline Bytes RequestPayload(const Bytes& request) {
    return Bytes(request.begin() + 4, request.end() - 2);
}

class PumpFixture : public InstrumentFixture {
protected:
    // Connects the pump through the table to a new scripted connection.
    ScriptedConnection* ConnectScripted(Pump& pump, const char* name = "Pump1", int flags = 0) {
        auto* connection = new ScriptedConnection(name, nullptr, &m_commands);
        EXPECT_EQ(pump.Connect(name, CommCustom, flags, connection), 0);
        return connection;
    }

    PumpCommands m_commands;
};

}  // namespace tolk::testing
