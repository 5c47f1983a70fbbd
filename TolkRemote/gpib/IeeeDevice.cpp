/*
 * Talks to one bus instrument and checks that its replies echo the commands. WriteData and
 * ReadWriteData go through Transaction, which retries an attempt and opens the device first if
 * needed; the clear and trigger operations go through HoldingBus, which makes a single try. The
 * driver reports through one shared status word and count, so results are read directly after the
 * call they belong to. The descriptor and the current secondary address are shared state:
 * EnsureOpen must have succeeded before a transfer, and m_secondary is set before the transaction
 * that uses it.
 */
#include "TolkRemote/gpib/IeeeDevice.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Platform/gpib/Gpib.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

constexpr int kNotOpen = -1;
constexpr int kAttempts = 6;  // the first and up to five retries
constexpr uint32_t kRetryPauseMs = 1000;
constexpr uint32_t kInterfaceClearPauseMs = 2000;
constexpr int kHighestAddress = 30;
constexpr DiagnosticLevel kLogLevel = DiagDebug;

// Zero and negative time-outs both become the default, so the cast never turns a negative number
// into a huge unsigned wait.
uint32_t LockTimeout(int lockTimeoutMs) {
    return static_cast<uint32_t>(lockTimeoutMs > 0 ? lockTimeoutMs
                                                   : IeeeDevice::kDefaultLockTimeoutMs);
}

// The command as the retry log prints it.
std::string CommandText(const void* command, int length) {
    if (command == nullptr || length <= 0) return {};
    return std::string(static_cast<const char*>(command), static_cast<size_t>(length));
}

}  // namespace

IeeeDevice::IeeeDevice(int address, bool useSecondary, int lockTimeoutMs)
    : m_useSecondary(useSecondary),
      m_address(address),
      m_descriptor(kNotOpen),
      m_transactionPolicy{LockTimeout(lockTimeoutMs), kAttempts, kRetryPauseMs},
      m_operationPolicy{LockTimeout(lockTimeoutMs)} {
    // The result is dropped on purpose of the retry path: a failed open leaves m_descriptor at -1,
    // and later transactions and Trigger call EnsureOpen again.
    HoldingBus("IeeeDevice", "constructor", [this] { return EnsureOpen(); });
}

IeeeDevice::~IeeeDevice() {
    if (m_descriptor != kNotOpen) tolk::ibonl(m_descriptor, 0);
}

bool IeeeDevice::EnsureOpen() {
    if (m_descriptor != kNotOpen) return true;
    // No secondary address is given here because WriteCommand sets it per write. The other
    // arguments are a 3 s time-out, END asserted with the last byte of a write, and no
    // end-of-string character.
    int descriptor = tolk::ibdev(tolk::kGpibBoard, m_address, tolk::NO_SAD, tolk::T3s, 1, 0);
    if (descriptor < 0) {
        DiagnosticLog(kLogLevel, "IeeeDevice", "Device %02d cannot be opened (iberr %d)", m_address,
                      tolk::iberr());
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

bool IeeeDevice::WriteCommand(const void* command, int length) {
    // The secondary address belongs to the descriptor and may differ from call to call, so it is
    // set before each write. A read that follows uses the same one.
    if (m_useSecondary) {
        tolk::ibsad(m_descriptor, tolk::SAD_BASE + m_secondary);
        if (tolk::ibsta() & tolk::ERR) return false;
    }
    tolk::ibwrt(m_descriptor, command, length);
    // A write without ERR still fails when the count falls short: 7 of 8 bytes is a failed
    // attempt.
    return !(tolk::ibsta() & tolk::ERR) && tolk::ibcntl() == length;
}

bool IeeeDevice::Transaction(const void* command, int length, const Attempt& attempt) {
    // The copy gives the log a NUL-terminated text, since the command comes as bytes and a length.
    // The attempts still send the caller's original bytes.
    const std::string text = CommandText(command, length);
    try {
        const BusOutcome outcome = m_bus.Exchange(
            m_transactionPolicy, [&](int retries) { return attempt(text.c_str(), retries); },
            [this] { return EnsureOpen(); });
        if (outcome == BusOutcome::NotObtained) LogIeeeEvent(IeeeLockFailed, "", 0, 0, 0, "");
        return outcome == BusOutcome::Passed;
    } catch (const std::exception&) {
        LogIeeeEvent(IeeeException, text.c_str(), 0, 0, 0, "");
        return false;
    }
}

bool IeeeDevice::WriteData(const void* command, int length, int secondary) {
    m_secondary = secondary;
    return Transaction(command, length, [&](const char* text, int retries) {
        bool written = WriteCommand(command, length);
        if (!written) LogIeeeEvent(IeeeWriteFailed, text, retries, 0, 0, "");
        return written;
    });
}

bool IeeeDevice::ReadWriteData(const void* command, int length, void* reply, int* replyLength,
                               int secondary, int expectedLength) {
    m_secondary = secondary;
    if (reply == nullptr || replyLength == nullptr) return false;
    // On entry *replyLength is the capacity, and it is reused as the result, so it has to be saved
    // first. A negative capacity counts as 0, which still requires one byte in `reply` for the
    // NUL.
    const int replySize = std::max(*replyLength, 0);
    auto* replyBytes = static_cast<unsigned char*>(reply);
    std::memset(replyBytes, 0, static_cast<size_t>(replySize) + 1);
    *replyLength = 0;
    return Transaction(command, length, [&](const char* text, int retries) {
        *replyLength = 0;  // stays so when the attempt throws
        int received = 0;
        bool passed =
            WriteReadAttempt(static_cast<const unsigned char*>(command), length, replyBytes,
                             replySize, &received, expectedLength, text, retries);
        *replyLength = received;
        return passed;
    });
}

bool IeeeDevice::WriteReadAttempt(const unsigned char* command, int length, unsigned char* reply,
                                  int replySize, int* received, int expectedLength,
                                  const char* commandText, int retries) {
    // The order of checks decides which event is logged: write, read error, byte count, then echo.
    // An earlier failure ends the attempt, so a reply of the wrong length is not compared with the
    // command.
    if (!WriteCommand(command, length)) {
        LogIeeeEvent(IeeeWriteFailed, commandText, retries, 0, 0, "");
        return false;
    }
    tolk::ibrd(m_descriptor, reply, replySize);
    const bool readFailed = tolk::ibsta() & tolk::ERR;
    *received = static_cast<int>(std::clamp<long>(tolk::ibcntl(), 0, replySize));
    // The count is clamped to 0..replySize, so the NUL lands at most in the extra byte the caller
    // provides. It is stored before the error check because a failed read also logs whatever
    // arrived.
    reply[*received] = '\0';
    const char* replyText = reinterpret_cast<const char*>(reply);

    auto fail = [&](IeeeEventType event) {
        LogIeeeEvent(event, commandText, retries, expectedLength, *received, replyText);
        return false;
    };
    if (readFailed) return fail(IeeeReadFailed);
    if (expectedLength > 0 && expectedLength != *received) return fail(IeeeByteCountFailed);

    // The instrument echoes the command: one line for every byte that
    // differs, and one when the reply is too short to hold the echo.
    bool echoed = true;
    // Comparing stops at the shorter length. With the command "ABC" and the reply "AX", index 1
    // logs one line and the missing third byte logs another. Bytes beyond the echo are not
    // compared; they are the answer itself.
    const int compared = std::min(length, *received);
    for (int i = 0; i < compared; ++i) {
        if (reply[i] != command[i]) echoed = fail(IeeeWrongResponse);
    }
    if (*received < length) echoed = fail(IeeeWrongResponse);
    return echoed;
}

// The single-try counterpart of Transaction. It writes to the diagnostic log instead of the retry
// log and does not open the device, so an action that needs the descriptor calls EnsureOpen
// itself.
bool IeeeDevice::HoldingBus(const char* lockCategory, const char* operation,
                            const std::function<bool()>& action) {
    try {
        const BusOutcome outcome = m_bus.Exchange(m_operationPolicy, [&](int) { return action(); });
        if (outcome == BusOutcome::NotObtained)
            DiagnosticLog(kLogLevel, lockCategory, "LOCK FAILED");
        return outcome == BusOutcome::Passed;
    } catch (const std::exception&) {
        DiagnosticLog(kLogLevel, "IeeeDevice", "Exception thrown in %s", operation);
        return false;
    }
}

bool IeeeDevice::SendInterfaceClear() {
    return HoldingBus("SendInterfaceClear", "SendInterfaceClear", [] {
        tolk::SendIFC(tolk::kGpibBoard);
        // The status is taken before the pause and returned after it. Sleeping inside the action
        // is what keeps the bus held while the instruments recover from the clear.
        const bool cleared = (tolk::ibsta() & (tolk::ERR | tolk::TIMO)) == 0;
        tolk::GetClock().SleepMs(kInterfaceClearPauseMs);
        return cleared;
    });
}

void IeeeDevice::Trigger() {
    HoldingBus("Trigger", "Trigger",
               [this] { return EnsureOpen() && !(tolk::ibtrg(m_descriptor) & tolk::ERR); });
}

void IeeeDevice::TriggerAll(const int* addresses) {
    std::vector<tolk::Addr4882_t> list;
    // A list without -1 must have at least 31 entries, because the loop reads up to index 30. A -1
    // in the first place gives an empty list.
    for (int i = 0; i <= kHighestAddress; ++i) {
        int address = addresses != nullptr ? addresses[i] : i;
        if (address == -1) break;
        list.push_back(tolk::MakeAddr(address, tolk::NO_SAD));
    }
    // TriggerList finds the end of the list by this marker, so it must come last even when no
    // address was taken.
    list.push_back(tolk::NOADDR);
    HoldingBus("TriggerAll", "TriggerAll",
               [&list] { return !(tolk::TriggerList(tolk::kGpibBoard, list.data()) & tolk::ERR); });
}

bool IeeeDevice::IsOk() const {
    // The status word is the driver's and not this object's: a call made for another device in the
    // same thread changes the answer.
    return !(tolk::ibsta() & tolk::ERR);
}

bool IeeeDevice::IsControllerInCharge() const {
    return (tolk::ibsta() & tolk::CIC) != 0;
}
