/*
 * Routes each client request to the device model at its primary address and turns the outcome into
 * a reply, all under one lock. Handle first settles the requests that need no single addressed
 * device, then looks up a slot for Write, Read and Clear. Each slot keeps the unread tail of its
 * device's answer, so a long answer spans several reads. The private helpers take no lock
 * themselves: they run inside Handle, and locking again would deadlock on the non-recursive mutex.
 */
#include "Simulators/gpibbus/GpibBus.h"

#include <algorithm>
#include <set>

namespace tolk::sim {

using gpibwire::Op;
using gpibwire::Outcome;
using gpibwire::Reply;
using gpibwire::Request;

namespace {
Reply With(Outcome outcome) {
    Reply reply;
    reply.outcome = outcome;
    return reply;
}
}  // namespace

void GpibBus::Attach(int primary, std::shared_ptr<BusDevice> device) {
    std::lock_guard guard(m_lock);
    // Replacing the whole slot also drops the unread answer of the device that was there before.
    m_slots[primary] = Slot{std::move(device), {}};
}

void GpibBus::Detach(int primary) {
    std::lock_guard guard(m_lock);
    m_slots.erase(primary);
}

void GpibBus::SetTrace(std::shared_ptr<TransferTrace> trace) {
    std::lock_guard guard(m_lock);
    m_trace = std::move(trace);
}

// A negative secondary is left out of the address: primary 5 with secondary 2 gives "5.2", with -1
// just "5".
void GpibBus::Trace(int primary, int secondary, TransferTrace::Direction direction,
                    std::string_view bytes) {
    if (!m_trace) return;
    std::string where = std::to_string(primary);
    if (secondary >= 0) where += "." + std::to_string(secondary);
    m_trace->Record(where, direction, bytes);
}

int GpibBus::OpenDevices() const {
    std::lock_guard guard(m_lock);
    return m_openDevices;
}

// Null stands both for an empty address and for a device that does not listen at `secondary`. The
// pointer holds only while m_lock is held, since Detach may erase the slot.
GpibBus::Slot* GpibBus::Find(int primary, int secondary) {
    auto it = m_slots.find(primary);
    if (it == m_slots.end() || !it->second.device->Listens(secondary)) return nullptr;
    return &it->second;
}

uint64_t GpibBus::Handled(Op op) const {
    std::lock_guard guard(m_lock);
    return m_handled[static_cast<uint8_t>(op)];
}

Reply GpibBus::Handle(const Request& request) {
    std::lock_guard guard(m_lock);
    // Counted before any check, so failed requests count too. The cast keeps the index within the
    // 256 entries.
    ++m_handled[static_cast<uint8_t>(request.op)];
    switch (request.op) {
        case Op::Ping:
            return With(Outcome::Done);
        case Op::InterfaceClear:
            for (auto& [primary, slot] : m_slots) slot.device->InterfaceClear();
            return With(Outcome::Done);
        case Op::Listen:
            return Listen(request.primary, request.secondary);
        case Op::Trigger:
            return Trigger(request.addresses);
        case Op::Open:
            ++m_openDevices;
            return With(Outcome::Done);
        case Op::Close:
            // The floor keeps a Close without a matching Open from driving the count below zero.
            m_openDevices = std::max(m_openDevices - 1, 0);
            return With(Outcome::Done);
        default:
            break;
    }
    // The wildcard has a meaning for Listen only, which is settled above; a transfer must name its
    // address.
    if (request.secondary == gpibwire::kAnySecondary) return With(Outcome::BadRequest);
    Slot* slot = Find(request.primary, request.secondary);
    if (!slot) return With(Outcome::NoListener);
    switch (request.op) {
        case Op::Write: {
            // Cleared before the device is asked, so even a refused write discards the rest of the
            // previous answer.
            slot->pending.clear();
            const bool taken = slot->device->Receive(request.secondary, request.data, request.end);
            if (taken) {
                Trace(request.primary, request.secondary, TransferTrace::Direction::ToInstrument,
                      request.data);
            }
            return With(taken ? Outcome::Done : Outcome::Refused);
        }
        case Op::Read: {
            Reply reply = Read(*slot, request.secondary, request.count);
            if (!reply.data.empty()) {
                Trace(request.primary, request.secondary, TransferTrace::Direction::FromInstrument,
                      reply.data);
            }
            return reply;
        }
        case Op::Clear:
            // Both places can hold old answer bytes, the slot and the device, so both are cleared.
            slot->pending.clear();
            slot->device->Clear();
            return With(Outcome::Done);
        default:
            return With(Outcome::BadRequest);
    }
}

// The device talks only when the slot holds nothing. An answer "HELLO" read with count 2 comes as
// "HE", "LL" and "O", with `end` set on the last piece only.
Reply GpibBus::Read(Slot& slot, int secondary, uint32_t count) {
    Reply reply;
    // Returning before Talk keeps an empty read from using up the device's answer.
    if (count == 0) return reply;
    if (slot.pending.empty()) {
        Answer answer = slot.device->Talk(secondary);
        if (!answer.bytes || answer.bytes->empty()) return With(Outcome::NoAnswer);
        slot.pending = std::move(*answer.bytes);
        // Only the first piece of an answer carries the delay. A negative delay becomes 0, as the
        // cast to unsigned would make it huge.
        reply.delayMs = static_cast<uint32_t>(std::max<int64_t>(answer.delay.count(), 0));
    }
    size_t take = std::min<size_t>(count, slot.pending.size());
    reply.data = slot.pending.substr(0, take);
    slot.pending.erase(0, take);
    reply.end = slot.pending.empty();
    return reply;
}

Reply GpibBus::Listen(int primary, int secondary) {
    auto it = m_slots.find(primary);
    if (it == m_slots.end()) return With(Outcome::NoListener);
    const BusDevice& device = *it->second.device;
    bool listens = false;
    if (secondary != gpibwire::kAnySecondary) {
        listens = device.Listens(secondary);
    } else {
        // The wildcard tries the primary address alone first, then the secondaries from 0 up,
        // stopping at the first that listens.
        listens = device.Listens(kNoSecondary);
        for (int s = 0; !listens && s <= gpibwire::kMaxAddress; ++s) listens = device.Listens(s);
    }
    return With(listens ? Outcome::Done : Outcome::NoListener);
}

// Addresses without a device are skipped, and one device is enough for Done: for {7, 5, 5} with
// only 5 attached, that device is triggered once.
Reply GpibBus::Trigger(const std::vector<uint8_t>& addresses) {
    // One trigger reaches every listed device once.
    std::set<uint8_t> listed(addresses.begin(), addresses.end());
    bool anyone = false;
    for (uint8_t primary : listed) {
        auto it = m_slots.find(primary);
        if (it == m_slots.end()) continue;
        it->second.device->Trigger();
        Trace(primary, kNoSecondary, TransferTrace::Direction::Trigger, {});
        anyone = true;
    }
    return With(anyone ? Outcome::Done : Outcome::NoListener);
}

}  // namespace tolk::sim
