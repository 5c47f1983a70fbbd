// A connection of the caller's own kind (CommType 4) whose replies the test
// scripts: each Transact records the request packet and answers the next
// queued reply (or fails with code 1 when none is queued).
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "TolkCommon/connections/Connection.h"
#include "TolkCommon/tests/PacketBytes.h"

namespace tolk::testing {

class ScriptedConnection : public CConnection {
public:
    explicit ScriptedConnection(const std::string& configuration, bool* destroyed = nullptr,
                                InstrumentCommands* commands = nullptr)
        : CConnection(commands, CommCustom, configuration), m_destroyed(destroyed) {}
    ~ScriptedConnection() override {
        if (m_destroyed) *m_destroyed = true;
    }

    void QueueReply(const Bytes& packet) { m_replies.push_back(packet); }

    int close() override {
        ++m_closes;
        return 0;
    }

    int Transact(CInstrMsg* request, CInstrMsg* reply) override {
        const uint8_t* sent = request->GetBufferPtr();
        m_requests.emplace_back(sent, sent + request->GetBufferByteCount());
        if (m_replies.empty()) return 1;
        Bytes packet = std::move(m_replies.front());
        m_replies.pop_front();
        HStream& stream = reply->GetStream();
        auto count = std::min<size_t>(packet.size(), stream.Capacity());
        std::memcpy(stream.GetBufferPtr(), packet.data(), count);
        stream.InterpretPacket(static_cast<unsigned int>(count));
        return 0;
    }

    RuntimeWatchdog& RunTimer() { return m_RunTimer; }
    int Flags() const { return m_nFlags; }
    using CConnection::IsSupportedCommand;

    std::vector<Bytes> m_requests;
    int m_closes = 0;

private:
    bool* m_destroyed;
    std::deque<Bytes> m_replies;
};

}  // namespace tolk::testing
