// The IEEE-488 transport of Remote: board-level transfers on board 0 to the
// primary address, every one of them inside an exchange on the bus port.
#include <algorithm>
#include <cstring>

#include "Platform/clock/Clock.h"
#include "Platform/gpib/Gpib.h"
#include "TolkCommon/bus/BusLoss.h"
#include "TolkCommon/bus/BusPort.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/Remote.h"

namespace {

constexpr uint32_t kAddressPauseMs = 2000;

// Looks at the status of the latest driver call, so it has to run straight after the transfer it
// judges.
bool Failed() {
    return (tolk::ibsta() & tolk::ERR) != 0;
}

}  // namespace

// Other transports run the exchange directly. On GPIB the port is created at first use and kept;
// result stays 0 if the bus is not obtained, so callers see that as a failed exchange.
int Remote::OnBus(const std::function<int()>& exchange) {
    if (m_type != CommunicationType::Gpib) return exchange();
    if (!m_busPort) m_busPort = std::make_unique<BusPort>();
    int result = 0;
    const BusOutcome outcome = m_busPort->Exchange(BusPort::kSingleTry, [&](int) {
        result = exchange();
        return result != 0;
    });
    if (outcome == BusOutcome::NotObtained) {
        DiagnosticLog(DiagError, "Remote", "LOCK FAILED on the bus for address %d", m_gpibAddress);
    }
    return result;
}

int Remote::OpenGpib(int primary) {
    if (m_gpibOpened) {
        // Bound again: the devices settle, once for all the modules that bind
        // again while the bus is lost.
        if (BusLoss::ClaimSettleWait()) tolk::GetClock().SleepMs(kAddressPauseMs);
        return 1;
    }
    return OnBus([&] {
        // A failure here is only logged and the open goes on: the transfers below address the
        // board and m_gpibAddress, not this device's descriptor.
        if (tolk::ibdev(tolk::kGpibBoard, primary, tolk::NO_SAD, tolk::T3s, 1, 0) < 0) {
            DiagnosticLog(DiagError, "Remote", "Device %d cannot be opened (iberr %d)", primary,
                          tolk::iberr());
        }
        tolk::SendIFC(tolk::kGpibBoard);
        tolk::ibtmo(tolk::kGpibBoard, tolk::T3s);
        // Set inside the exchange, so an open that never got the bus leaves it false and the next
        // call does the full interface clear again.
        m_gpibOpened = true;
        // The devices settle after the interface clear while the bus stays held.
        tolk::GetClock().SleepMs(kAddressPauseMs);
        return 1;
    });
}

// Unlike SendGpibASCII, this takes no hold on the bus itself; it has to come from the caller,
// through OnBus.
bool Remote::SendGPIB(std::span<const uint8_t> packet) {
    tolk::Send(tolk::kGpibBoard, tolk::MakeAddr(m_gpibAddress, tolk::NO_SAD), packet.data(),
               static_cast<long>(packet.size()), tolk::DABend);
    return !Failed();
}

std::optional<std::vector<uint8_t>> Remote::ReceiveGPIB() {
    std::vector<uint8_t> reply(kReplyBufferSize);
    tolk::Receive(tolk::kGpibBoard, tolk::MakeAddr(m_gpibAddress, tolk::NO_SAD), reply.data(),
                  kReplyBufferSize, tolk::STOPend);
    if (Failed()) {
        DiagnosticLog(DiagError, "Remote", "Read from address %d failed (iberr %d)", m_gpibAddress,
                      tolk::iberr());
        return std::nullopt;
    }
    // Shrinks the buffer to the bytes that arrived: a count of 12 leaves 12 bytes. An empty vector
    // is a read that passed without data, while nullopt is a failed one.
    reply.resize(static_cast<size_t>(std::clamp<long>(tolk::ibcntl(), 0, kReplyBufferSize)));
    return reply;
}

int Remote::SendGpibASCII(const char* text, int length) {
    return OnBus([&] {
        tolk::Send(tolk::kGpibBoard, tolk::MakeAddr(m_gpibAddress, tolk::NO_SAD), text, length,
                   tolk::DABend);
        return Failed() ? 0 : 1;
    });
}

int Remote::ReceiveGpibASCII(char* buffer, int length) {
    if (length > kReplyBufferSize) return 0;
    return OnBus([&] {
        tolk::Receive(tolk::kGpibBoard, tolk::MakeAddr(m_gpibAddress, tolk::NO_SAD), buffer, length,
                      tolk::STOPend);
        const long received = Failed() ? 0 : std::clamp<long>(tolk::ibcntl(), 0, length);
        // With a full read the terminator lands at buffer[length], so the caller must provide
        // length + 1 bytes. A failed read leaves an empty string.
        buffer[received] = '\0';
        return received > 0 ? 1 : 0;
    });
}
