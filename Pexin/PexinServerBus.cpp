/*
 * Carries commands and replies between a controller and its module over GPIB, through one device
 * descriptor kept for the object's life. Each write, query, clear or trigger runs as a single-try
 * attempt inside m_bus.Exchange, and the attempt's result decides the outcome. The library
 * overwrites its status with every call, so it is read right after the call it belongs to.
 */
#include "Pexin/PexinServerBus.h"

#include <algorithm>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Platform/gpib/Gpib.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

constexpr int kHighestTriggered = 30;
constexpr const char* kCategory = "PexinCONTROL";

bool Failed() {
    return (tolk::ibsta() & tolk::ERR) != 0;
}

}  // namespace

PexinServerBus::PexinServerBus(int address)
    : m_address(address),
      m_descriptor(tolk::ibdev(tolk::kGpibBoard, address, tolk::NO_SAD, tolk::T3s, 1, 0)) {
    // A failed open is only logged and the object still exists; the destructor then has no
    // descriptor to close.
    if (m_descriptor < 0) {
        DiagnosticLog(DiagError, kCategory, "Device %02d cannot be opened (iberr %d)", address,
                      tolk::iberr());
    }
}

PexinServerBus::~PexinServerBus() {
    if (m_descriptor >= 0) tolk::ibonl(m_descriptor, 0);
}

bool PexinServerBus::SelectSecondary(int secondary) {
    // Opened without a secondary address, the device gets one here. It stays in force until the
    // next ibsad, so each transfer selects its own first.
    tolk::ibsad(m_descriptor, tolk::SAD_BASE + secondary);
    return !Failed();
}

bool PexinServerBus::Transfer(const BusPort::Attempt& transfer) {
    const BusOutcome outcome = m_bus.Exchange(BusPort::kSingleTry, transfer);
    // Only a bus that was not obtained is logged here; a failed attempt just returns false.
    if (outcome == BusOutcome::NotObtained) {
        DiagnosticLog(DiagError, kCategory, "Bus not obtained for device %02d", m_address);
    }
    return outcome == BusOutcome::Passed;
}

bool PexinServerBus::Put(int secondary, std::string_view bytes) {
    return Transfer([&](int) {
        if (!SelectSecondary(secondary)) return false;
        tolk::ibwrt(m_descriptor, bytes.data(), static_cast<long>(bytes.size()));
        return !Failed();
    });
}

bool PexinServerBus::Query(int secondary, std::string_view command, std::string* reply,
                           int capacity, int /*expectedLength*/) {
    // Cleared up front, so a failed query leaves an empty reply and not the previous one.
    reply->clear();
    return Transfer([&](int) {
        if (!SelectSecondary(secondary)) return false;
        tolk::ibwrt(m_descriptor, command.data(), static_cast<long>(command.size()));
        if (Failed()) return false;
        std::vector<char> buffer(static_cast<size_t>(capacity > 0 ? capacity : 0));
        tolk::ibrd(m_descriptor, buffer.data(), static_cast<long>(buffer.size()));
        if (Failed()) return false;
        // ibcntl holds the number of bytes read. The reply takes its length from it, not from a
        // terminating NUL, and the clamp keeps that length within the buffer.
        const long received = std::clamp<long>(tolk::ibcntl(), 0, static_cast<long>(buffer.size()));
        reply->assign(buffer.data(), static_cast<size_t>(received));
        return true;
    });
}

bool PexinServerBus::InterfaceClear() {
    const BusOutcome outcome = m_bus.Exchange(BusPort::kSingleTry, [](int) {
        tolk::ibsic(tolk::kGpibBoard);
        const bool cleared = (tolk::ibsta() & (tolk::ERR | tolk::TIMO)) == 0;
        // The pause is part of the attempt and follows a failed clear too; the status was taken
        // before it.
        tolk::GetClock().SleepMs(kInterfaceClearMs);
        return cleared;
    });
    return outcome == BusOutcome::Passed;
}

bool PexinServerBus::Trigger(bool all) {
    const BusOutcome outcome = m_bus.Exchange(BusPort::kSingleTry, [&](int) {
        tolk::ibtrg(m_descriptor);
        bool triggered = !Failed();
        if (all) {
            std::vector<tolk::Addr4882_t> addresses;
            for (int address = 0; address <= kHighestTriggered; ++address) {
                addresses.push_back(tolk::MakeAddr(address, tolk::NO_SAD));
            }
            // TriggerList reads addresses until it meets NOADDR, so the list must end with it.
            addresses.push_back(tolk::NOADDR);
            tolk::TriggerList(tolk::kGpibBoard, addresses.data());
            // The first result was saved because TriggerList overwrites the status; both triggers
            // must succeed.
            triggered = triggered && !Failed();
        }
        return triggered;
    });
    return outcome == BusOutcome::Passed;
}
