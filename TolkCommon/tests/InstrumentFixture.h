// Tests of instruments and module objects: the log and a connection table of
// the test's own.
#pragma once

#include <string>

#include "LogFixture.h"
#include "TolkCommon/connections/ConnectionServer.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/tests/PacketBytes.h"

namespace tolk::testing {

// The command number of a request packet.
inline uint16_t CommandOf(const Bytes& request) {
    return static_cast<uint16_t>(request[0] | request[1] << 8);
}

// A reply packet with the reply code `code` around `payload`.
inline Bytes ReplyWithCode(uint16_t code, const Bytes& payload) {
    Bytes packet = ReplyWith(payload);
    packet[0] = static_cast<uint8_t>(code);
    packet[1] = static_cast<uint8_t>(code >> 8);
    return packet;
}

// The log at level 4 for model "Zolan" and a connection table of the
// test's own, emptied afterwards.
class ConnectionTableFixture : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        CConnectionServer::SetConnectionDataPtr(&m_block);
        LogSettings(4);
        SetInstrumentModelID("Zolan");
    }
    void TearDown() override {
        for (CActiveConnection& slot : m_block.m_Slots)
            while (slot.m_pConnection) CConnection::DropConnection(slot.m_pConnection);
        CConnectionServer::SetConnectionDataPtr(nullptr);
        LogFixture::TearDown();
    }

    ConnectionData m_block{};
};

// The table, with the log's settings read and every level written.
class InstrumentFixture : public ConnectionTableFixture {
protected:
    void SetUp() override {
        ConnectionTableFixture::SetUp();
        DiagnosticLog(DiagError, "Test", "settings read");
        SetDiagnosticLevel(DiagDebug);
    }
    size_t LogCount(const std::string& text) const {
        const std::string log = LogText("log.txt");
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    bool LogHas(const std::string& text) const { return LogCount(text) > 0; }
};

}  // namespace tolk::testing
