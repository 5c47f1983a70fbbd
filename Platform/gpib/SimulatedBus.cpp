/*
 * Carries out the IEEE-488 calls by sending requests to the bus program and turning its replies
 * into the calling thread's status. A call checks its arguments, looks its descriptor up in a
 * table, sends one request through Call and ends in Succeed or Fail, which set the status. The
 * descriptor table, the board's time-out and the note that the bus last answered are shared by the
 * whole process, so a descriptor opened in one thread works in another. Time-outs and device
 * delays are waited out here, on the clock, after the reply has come.
 */
#include "Platform/gpib/SimulatedBus.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Platform/gpib/BusClient.h"
#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"

namespace tolk {

namespace {

using gpibwire::Op;
using gpibwire::Outcome;
using gpibwire::Reply;
using gpibwire::Request;

// The previous error code is carried over, since it has meaning only while ERR is set. The status
// word returned is the one stored for ibsta().
int Succeed(long count, int extra = 0) {
    GpibStatus& status = ThreadGpibStatus();
    status = {CMPL | CIC | extra, status.err, count};
    return status.sta;
}

int Fail(int error, int extra = 0) {
    // Without a board there is no controller either.
    int cic = error == ENEB || error == EDVR ? 0 : CIC;
    // The byte count goes to 0 on every failure. A time-out, for example, leaves ERR | TIMO | CIC,
    // which is 0xC020, with EABO.
    GpibStatus& status = ThreadGpibStatus();
    status = {ERR | cic | extra, error, 0};
    return status.sta;
}

// Where a call goes: a device, or the board itself.
struct Target {
    // A copy of what a transfer needs, taken under the lock, so that the request can run after the
    // lock is released.
    bool board = false;
    int primary = 0;
    int secondary = gpibwire::kNoSecondary;  // 0..30 or none
    int timeout = T10s;
    bool eot = true;
};

// A device descriptor; without a time-out of its own it uses the board's.
struct Device {
    int primary = 0;
    int secondary = gpibwire::kNoSecondary;
    std::optional<int> timeout;
    bool eot = true;
};

constexpr int kBoardDescriptor = 0;
// Device descriptors start above the board's 0 and count upwards. Numbers given back are not
// handed out again, so Resolve finds nothing for a stale descriptor.
constexpr int kFirstDeviceDescriptor = 16;

// Guards the three variables below. It is not recursive and is never held during a bus request,
// which may take many seconds and would stall the other threads' calls.
std::mutex g_lock;
std::map<int, Device> g_devices;
int g_nextDescriptor = kFirstDeviceDescriptor;
int g_boardTimeout = T10s;

std::optional<Target> Resolve(int ud) {
    std::lock_guard guard(g_lock);
    if (ud == kBoardDescriptor) {
        return Target{true, 0, gpibwire::kNoSecondary, g_boardTimeout, true};
    }
    auto it = g_devices.find(ud);
    if (it == g_devices.end()) return std::nullopt;
    const Device& d = it->second;
    // The board's time-out is looked up at each call, so a later ibtmo on the board also changes
    // devices that have none of their own.
    return Target{false, d.primary, d.secondary, d.timeout.value_or(g_boardTimeout), d.eot};
}

int AddDevice(const Device& device) {
    std::lock_guard guard(g_lock);
    int ud = g_nextDescriptor++;
    g_devices[ud] = device;
    return ud;
}

// The primary address named by "DEV<n>", n 0..30.
std::optional<int> DevicePrimary(const std::string& name) {
    // Four or five characters leave one or two digits, so the sum below cannot overflow. "dev7"
    // and "DEV07" both give 7; "DEV31" gives nothing.
    if (name.size() < 4 || name.size() > 5 || !EqualsNoCase(name.substr(0, 3), "DEV")) {
        return std::nullopt;
    }
    int primary = 0;
    for (char c : name.substr(3)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        primary = primary * 10 + (c - '0');
    }
    if (primary > gpibwire::kMaxAddress) return std::nullopt;
    return primary;
}

bool ValidTimeout(int setting) {
    return setting >= TNONE && setting <= T1000s;
}

bool ValidPrimary(int primary) {
    return primary >= 0 && primary <= gpibwire::kMaxAddress;
}

// NO_SAD or 0x60 + n -> the bus's form; nothing when out of range.
std::optional<int> BusSecondary(int secondary) {
    if (secondary == NO_SAD) return gpibwire::kNoSecondary;
    // 0x60 gives 0 and 0x7E gives 30, while 0x7F is refused. ALL_SAD is refused too; ibln handles
    // it before coming here.
    if (secondary >= SAD_BASE && secondary <= SAD_BASE + gpibwire::kMaxAddress) {
        return secondary - SAD_BASE;
    }
    return std::nullopt;
}

// Whether the bus answered the process's last request: a setting then asks
// nothing of its own, the next transfer finds out whether the bus is there.
std::atomic<bool> g_busAnswered{false};
const ProcessStateReset g_forgetBusAnswered([] { g_busAnswered = false; });

std::optional<Reply> Call(const std::string& bus, const Request& request) {
    // Every request of this class passes through here, which keeps g_busAnswered current. Any
    // reply counts as an answer, even one that reports a failure such as NoListener.
    auto reply = gpibwire::CallBus(bus, request);
    g_busAnswered = reply.has_value();
    return reply;
}

std::optional<Reply> Ask(const std::string& bus, Op op, int primary = 0,
                         int secondary = gpibwire::kNoSecondary) {
    Request request;
    request.op = op;
    request.primary = primary;
    request.secondary = secondary;
    return Call(bus, request);
}

// The bus answered the last request, or answers a ping now.
bool BusThere(const std::string& bus) {
    // The ping goes through Call, so its result also sets the flag for the next setting.
    return g_busAnswered || Ask(bus, Op::Ping);
}

// Whether `timeout` is already the setting of descriptor `ud` (a device
// that follows the board's setting has none of its own).
bool TimeoutIs(int ud, int timeout) {
    std::lock_guard guard(g_lock);
    if (ud == kBoardDescriptor) return g_boardTimeout == timeout;
    auto it = g_devices.find(ud);
    // An empty optional equals no number. If the board is at T10s and a device follows it, setting
    // that device to T10s counts as a change: the device then keeps T10s when the board's setting
    // moves.
    return it != g_devices.end() && it->second.timeout == timeout;
}

// The device kept silent for the whole time-out. Without a time-out the
// wait would never end, so the call fails at once.
int TimedOut(int timeout) {
    if (timeout != TNONE) GetClock().SleepFor(TimeoutDuration(timeout));
    return Fail(EABO, TIMO);
}

int ReadFrom(const std::string& bus, const Target& target, void* buffer, long count) {
    // A null buffer is accepted only with a count of 0.
    if (count < 0 || (count > 0 && buffer == nullptr)) return Fail(EARG);
    Request request;
    request.op = Op::Read;
    request.primary = target.primary;
    request.secondary = target.secondary;
    // One request carries at most kMaxData bytes: a read of 2000000 asks for 1048576, and the
    // caller must read again for the rest.
    request.count = static_cast<uint32_t>(std::min<long>(count, gpibwire::kMaxData));
    auto reply = Call(bus, request);
    if (!reply) return Fail(ENEB);
    switch (reply->outcome) {
        case Outcome::Done:
            break;
        case Outcome::BadRequest:
            return Fail(EARG);
        // A missing listener also ends as a time-out here, not as ENOL: a reader only notices that
        // no data comes.
        default:
            return TimedOut(target.timeout);
    }
    auto delay = std::chrono::milliseconds(reply->delayMs);
    // A delay equal to the time-out already counts as expired. With T1s, 1000 ms waits one second,
    // drops the data and gives EABO, while 999 ms waits and succeeds. TNONE waits out any delay.
    if (target.timeout != TNONE && delay >= TimeoutDuration(target.timeout)) {
        return TimedOut(target.timeout);
    }
    if (delay.count() > 0) GetClock().SleepFor(delay);
    // The reply may hold more bytes than were asked for, so the smaller size protects the caller's
    // buffer. With nothing to copy, the buffer may be null and is not touched.
    size_t n = std::min(reply->data.size(), static_cast<size_t>(count));
    if (n > 0) std::memcpy(buffer, reply->data.data(), n);
    return Succeed(static_cast<long>(n), reply->end ? END : 0);
}

int WriteTo(const std::string& bus, const Target& target, std::string data, bool end) {
    // The limit applies to the data as sent, including the line feed that Send adds for NLend.
    // DecodeRequest refuses a longer request as well.
    if (data.size() > gpibwire::kMaxData) return Fail(EARG);
    Request request;
    request.op = Op::Write;
    request.primary = target.primary;
    request.secondary = target.secondary;
    request.end = end;
    request.data = std::move(data);
    auto reply = Call(bus, request);
    if (!reply) return Fail(ENEB);
    switch (reply->outcome) {
        case Outcome::Done:
            // Call only reads the request, so its data is still there to be counted. The count
            // includes a line feed added by Send.
            return Succeed(static_cast<long>(request.data.size()));
        case Outcome::NoListener:
            return Fail(ENOL);
        case Outcome::Refused:
            return TimedOut(target.timeout);
        default:
            return Fail(EARG);
    }
}

std::string Bytes(const void* buffer, long count) {
    return std::string(static_cast<const char*>(buffer), static_cast<size_t>(count));
}

// A device addressed on board 0 by a board-level call.
std::optional<Target> BoardTarget(int board, Addr4882_t address) {
    // Address 0x6505 gives primary 5 and, from 0x65, secondary 5. NOADDR fails because its low
    // byte, 255, is no primary address. A wrong board gives nothing as well, so callers look at
    // the board again to choose between ENEB and EARG.
    int primary = address & 0xFF;
    auto secondary = BusSecondary(address >> 8);
    if (board != 0 || !ValidPrimary(primary) || !secondary) return std::nullopt;
    std::lock_guard guard(g_lock);
    return Target{false, primary, *secondary, g_boardTimeout, true};
}

// For requests whose reply matters only by its outcome. No reply means ENEB, and an outcome other
// than Done or NoListener becomes EARG.
int Simple(const std::string& bus, Op op, int primary = 0) {
    auto reply = Ask(bus, op, primary);
    if (!reply) return Fail(ENEB);
    if (reply->outcome == Outcome::NoListener) return Fail(ENOL);
    if (reply->outcome != Outcome::Done) return Fail(EARG);
    return Succeed(0);
}

int TriggerAddresses(const std::string& bus, std::vector<uint8_t> addresses) {
    Request request;
    request.op = Op::Trigger;
    // All addresses go in one request, so that the devices share one group trigger.
    request.addresses = std::move(addresses);
    auto reply = Call(bus, request);
    if (!reply) return Fail(ENEB);
    if (reply->outcome == Outcome::NoListener) return Fail(ENOL);
    if (reply->outcome != Outcome::Done) return Fail(EARG);
    return Succeed(0);
}

}  // namespace

std::chrono::microseconds TimeoutDuration(int setting) {
    // Indexed by the setting itself, so the order must follow the T constants: T10s is 13, and
    // entry 13 is 10000000 microseconds. The range check has to come before the lookup.
    static constexpr long kMicroseconds[] = {
        0,      10,     30,      100,     300,      1000,     3000,      10000,     30000,
        100000, 300000, 1000000, 3000000, 10000000, 30000000, 100000000, 300000000, 1000000000};
    if (!ValidTimeout(setting)) return std::chrono::microseconds(0);
    return std::chrono::microseconds(kMicroseconds[setting]);
}

// Stores the path only; the bus is first contacted when a call sends a request.
SimulatedBus::SimulatedBus(std::string socketPath) : m_path(std::move(socketPath)) {}

int SimulatedBus::ibfind(const char* name) {
    std::string text = name ? name : "";
    std::optional<int> primary;
    // For the board, `primary` stays empty. That later selects a ping instead of an Open and the
    // fixed descriptor instead of a new table entry.
    if (!EqualsNoCase(text, "GPIB0")) {
        primary = DevicePrimary(text);
        if (!primary) {
            // "GPIB1" names a board that does not exist and gives ENEB; any other unknown name, or
            // a null one, gives EDVR.
            bool otherBoard = text.size() > 4 && EqualsNoCase(text.substr(0, 4), "GPIB");
            Fail(otherBoard ? ENEB : EDVR);
            return -1;
        }
    }
    // The bus counts every device descriptor until it is given back.
    if (!(primary ? Ask(m_path, Op::Open, *primary) : Ask(m_path, Op::Ping))) {
        Fail(ENEB);
        return -1;
    }
    Succeed(0);
    if (!primary) return kBoardDescriptor;
    return AddDevice(Device{*primary, gpibwire::kNoSecondary, std::nullopt, true});
}

int SimulatedBus::ibdev(int board, int primary, int secondary, int timeout, int eot, int eos) {
    auto busSecondary = BusSecondary(secondary);
    // The board is checked first, so a wrong board gives ENEB even when other arguments are out of
    // range.
    if (board != 0) {
        Fail(ENEB);
        return -1;
    }
    if (!ValidPrimary(primary) || !busSecondary || !ValidTimeout(timeout) || eos != 0) {
        Fail(EARG);
        return -1;
    }
    if (!Ask(m_path, Op::Open, primary)) {
        Fail(ENEB);
        return -1;
    }
    Succeed(0);
    // The time-out is stored as the device's own, even TNONE, so later changes of the board's
    // setting do not reach this device.
    return AddDevice(Device{primary, *busSecondary, timeout, eot != 0});
}

int SimulatedBus::ibonl(int ud, int online) {
    if (ud == kBoardDescriptor) return Succeed(0);
    std::optional<int> primary;
    {
        std::lock_guard guard(g_lock);
        auto it = g_devices.find(ud);
        if (it == g_devices.end()) return Fail(EDVR);
        if (online != 0) return Succeed(0);
        // The address is copied before the erase, which invalidates `it`. Finding and erasing
        // under one lock means that, of two threads giving back the same descriptor, only one
        // sends Close; the other gets EDVR.
        primary = it->second.primary;
        g_devices.erase(it);
    }
    // The descriptor is given back whether or not the bus hears of it.
    if (!Ask(m_path, Op::Close, *primary)) return Fail(ENEB);
    return Succeed(0);
}

int SimulatedBus::ibsad(int ud, int secondary) {
    auto busSecondary = BusSecondary(secondary);
    {
        std::lock_guard guard(g_lock);
        auto it = g_devices.find(ud);
        // The board has no secondary address to set, so its descriptor is a wrong argument, not an
        // unknown one.
        if (it == g_devices.end()) return Fail(ud == kBoardDescriptor ? EARG : EDVR);
        if (!busSecondary) return Fail(EARG);
        // A setting that changes nothing asks nothing of the bus.
        if (it->second.secondary == *busSecondary) return Succeed(0);
    }
    // The lock was released above because this may send a ping and wait for the reply; it is taken
    // again to store the value.
    if (!BusThere(m_path)) return Fail(ENEB);
    std::lock_guard guard(g_lock);
    g_devices[ud].secondary = *busSecondary;
    return Succeed(0);
}

int SimulatedBus::ibtmo(int ud, int timeout) {
    if (!Resolve(ud)) return Fail(EDVR);
    if (!ValidTimeout(timeout)) return Fail(EARG);
    // Comes after both checks, so a bad descriptor or setting is reported even when nothing would
    // be sent.
    if (TimeoutIs(ud, timeout)) return Succeed(0);
    if (!BusThere(m_path)) return Fail(ENEB);
    std::lock_guard guard(g_lock);
    if (ud == kBoardDescriptor) {
        g_boardTimeout = timeout;
    } else {
        g_devices[ud].timeout = timeout;
    }
    return Succeed(0);
}

int SimulatedBus::ibsic(int ud) {
    auto target = Resolve(ud);
    if (!target) return Fail(EDVR);
    if (!target->board) return Fail(EARG);
    return Simple(m_path, Op::InterfaceClear);
}

int SimulatedBus::ibclr(int ud) {
    auto target = Resolve(ud);
    if (!target) return Fail(EDVR);
    if (target->board) return Fail(EARG);
    // Only the primary address is sent; a secondary address set on the descriptor plays no part in
    // a clear.
    return Simple(m_path, Op::Clear, target->primary);
}

int SimulatedBus::ibtrg(int ud) {
    auto target = Resolve(ud);
    if (!target) return Fail(EDVR);
    if (target->board) return Fail(EARG);
    return TriggerAddresses(m_path, {static_cast<uint8_t>(target->primary)});
}

int SimulatedBus::ibwrt(int ud, const void* buffer, long count) {
    auto target = Resolve(ud);
    if (!target) return Fail(EDVR);
    // Must come before Bytes, which casts the count to size_t: -1 would become a huge length.
    if (target->board || count < 0 || (count > 0 && buffer == nullptr)) return Fail(EARG);
    return WriteTo(m_path, *target, Bytes(buffer, count), target->eot);
}

int SimulatedBus::ibrd(int ud, void* buffer, long count) {
    auto target = Resolve(ud);
    if (!target) return Fail(EDVR);
    if (target->board) return Fail(EARG);
    return ReadFrom(m_path, *target, buffer, count);
}

int SimulatedBus::ibln(int ud, int primary, int secondary, short* listener) {
    // The descriptor only has to exist, be it board or device; the address tested comes from the
    // arguments.
    if (!Resolve(ud)) return Fail(EDVR);
    auto busSecondary = secondary == ALL_SAD ? gpibwire::kAnySecondary : BusSecondary(secondary);
    if (!ValidPrimary(primary) || !busSecondary || listener == nullptr) return Fail(EARG);
    auto reply = Ask(m_path, Op::Listen, primary, *busSecondary);
    if (!reply) return Fail(ENEB);
    // NoListener is a valid answer here, not an error: the call succeeds and stores 0. On a
    // failure *listener keeps its old value.
    if (reply->outcome == Outcome::BadRequest) return Fail(EARG);
    *listener = reply->outcome == Outcome::Done ? 1 : 0;
    return Succeed(0);
}

int SimulatedBus::SendIFC(int board) {
    if (board != 0) return Fail(ENEB);
    return Simple(m_path, Op::InterfaceClear);
}

int SimulatedBus::Send(int board, Addr4882_t address, const void* buffer, long count, int endMode) {
    auto target = BoardTarget(board, address);
    if (!target) return Fail(board != 0 ? ENEB : EARG);
    bool validMode = endMode == NULLend || endMode == DABend || endMode == NLend;
    if (!validMode || count < 0 || (count > 0 && buffer == nullptr)) return Fail(EARG);
    std::string data = Bytes(buffer, count);
    // The line feed becomes the last byte, so END goes with it and not with the caller's last
    // byte.
    if (endMode == NLend) data.push_back('\n');
    return WriteTo(m_path, *target, std::move(data), endMode != NULLend);
}

int SimulatedBus::Receive(int board, Addr4882_t address, void* buffer, long count,
                          int termination) {
    auto target = BoardTarget(board, address);
    if (!target) return Fail(board != 0 ? ENEB : EARG);
    if (termination != STOPend) return Fail(EARG);
    // The count and the buffer are checked in ReadFrom, as for ibrd.
    return ReadFrom(m_path, *target, buffer, count);
}

int SimulatedBus::TriggerList(int board, const Addr4882_t* addresses) {
    if (board != 0) return Fail(ENEB);
    std::vector<uint8_t> primaries;
    // A null list is treated like an empty one.
    for (const Addr4882_t* a = addresses; a && *a != NOADDR; ++a) {
        int primary = *a & 0xFF;
        // There are 31 primary addresses, 0 to 30, so a 32nd entry fails. This also stops the loop
        // on a list without NOADDR. The secondary byte of an entry is ignored, and repeated
        // addresses are passed on.
        if (primaries.size() == gpibwire::kMaxAddress + 1 || !ValidPrimary(primary)) {
            return Fail(EARG);
        }
        primaries.push_back(static_cast<uint8_t>(primary));
    }
    return TriggerAddresses(m_path, std::move(primaries));
}

}  // namespace tolk
