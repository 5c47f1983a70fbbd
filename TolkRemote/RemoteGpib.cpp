// The IEEE-488 transport of Remote: board-level transfers on board 0 to the
// primary address, every one of them holding the bus mutex.
#include <algorithm>
#include <cstring>

#include "Platform/clock/Clock.h"
#include "Platform/gpib/Gpib.h"
#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/gpib/IeeeDevice.h"

namespace {

constexpr int kBoard = 0;
constexpr uint32_t kBusLockTimeoutMs = 10000;
constexpr uint32_t kAddressPauseMs = 2000;

bool Failed() {
    return (tolk::ibsta() & tolk::ERR) != 0;
}

}  // namespace

Remote::BusTurn::BusTurn(Remote& remote) {
    if (remote.m_type != CommunicationType::Gpib) return;
    m_mutex = remote.BusMutex();
    m_held = m_mutex != nullptr && m_mutex->Wait(kBusLockTimeoutMs) == tolk::WaitResult::Obtained;
    if (!m_held) {
        DiagnosticLog(DiagError, "Remote", "LOCK FAILED on the bus for address %d",
                      remote.m_gpibAddress);
    }
}

Remote::BusTurn::~BusTurn() {
    if (m_held && m_mutex != nullptr) m_mutex->Release();
}

tolk::NamedMutex* Remote::BusMutex() {
    if (!m_busMutex) m_busMutex = tolk::NamedMutex::Open(IeeeDevice::kBusMutexName);
    return m_busMutex.get();
}

int Remote::OpenGpib(int primary) {
    if (m_gpibOpened) {
        tolk::GetClock().SleepMs(kAddressPauseMs);
        return 1;
    }
    BusTurn bus(*this);
    if (!bus.Held()) return 0;
    if (tolk::ibdev(kBoard, primary, tolk::NO_SAD, tolk::T3s, 1, 0) < 0) {
        DiagnosticLog(DiagError, "Remote", "Device %d cannot be opened (iberr %d)", primary,
                      tolk::iberr());
    }
    tolk::SendIFC(kBoard);
    tolk::ibtmo(kBoard, tolk::T3s);
    m_gpibOpened = true;
    // The devices settle after the interface clear while the bus stays held.
    tolk::GetClock().SleepMs(kAddressPauseMs);
    return 1;
}

bool Remote::SendGPIB(std::span<const uint8_t> packet) {
    tolk::Send(kBoard, tolk::MakeAddr(m_gpibAddress, tolk::NO_SAD), packet.data(),
               static_cast<long>(packet.size()), tolk::DABend);
    return !Failed();
}

std::optional<std::vector<uint8_t>> Remote::ReceiveGPIB() {
    std::vector<uint8_t> reply(kReplyBufferSize);
    tolk::Receive(kBoard, tolk::MakeAddr(m_gpibAddress, tolk::NO_SAD), reply.data(),
                  kReplyBufferSize, tolk::STOPend);
    if (Failed()) {
        DiagnosticLog(DiagError, "Remote", "Read from address %d failed (iberr %d)", m_gpibAddress,
                      tolk::iberr());
        return std::nullopt;
    }
    reply.resize(static_cast<size_t>(std::clamp<long>(tolk::ibcntl(), 0, kReplyBufferSize)));
    return reply;
}

int Remote::SendGpibASCII(const char* text, int length) {
    BusTurn bus(*this);
    if (!bus.Held()) return 0;
    tolk::Send(kBoard, tolk::MakeAddr(m_gpibAddress, tolk::NO_SAD), text, length, tolk::DABend);
    return Failed() ? 0 : 1;
}

int Remote::ReceiveGpibASCII(char* buffer, int length) {
    if (length > kReplyBufferSize) return 0;
    BusTurn bus(*this);
    if (!bus.Held()) return 0;
    tolk::Receive(kBoard, tolk::MakeAddr(m_gpibAddress, tolk::NO_SAD), buffer, length,
                  tolk::STOPend);
    const long received = Failed() ? 0 : std::clamp<long>(tolk::ibcntl(), 0, length);
    buffer[received] = '\0';
    return received > 0 ? 1 : 0;
}
