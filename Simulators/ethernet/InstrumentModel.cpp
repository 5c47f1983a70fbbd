/*
 * Answers the packets an EthernetInstrument receives on behalf of a concrete model. Serve hooks
 * Handle in; Handle applies a set fault, decodes the packet, tells the observer, logs the command
 * and lets the derived Answer build the reply. Tests and server threads share the state under
 * m_lock; TakeAlarm, StartRun and RunMinutes do not lock, since Answer runs with it held.
 */
#include "Simulators/ethernet/InstrumentModel.h"

#include <chrono>

#include "Platform/text/Utf.h"

namespace tolk::sim {

void InstrumentModel::Serve(EthernetInstrument& instrument) {
    instrument.Handle(EthernetInstrument::kAnyCommand,
                      [this](const std::string& packet) { return Handle(packet); });
}

void InstrumentModel::SetFault(Fault fault) {
    std::lock_guard guard(m_lock);
    m_fault = fault;
}

void InstrumentModel::PushAlarm(int level, const std::string& text) {
    std::lock_guard guard(m_lock);
    m_alarms.push_back({static_cast<uint8_t>(level), text});
}

std::vector<int> InstrumentModel::Commands() const {
    std::lock_guard guard(m_lock);
    return m_commands;
}

InstrumentModel::Alarm InstrumentModel::TakeAlarm() {
    if (m_alarms.empty()) return {};
    Alarm alarm = m_alarms.front();
    m_alarms.pop_front();
    alarm.text = std::string(TruncateUtf8(alarm.text.c_str(), kAlarmTextBytes));
    return alarm;
}

void InstrumentModel::StartRun() {
    m_running = true;
    m_runStart = GetClock().Now();
}

float InstrumentModel::RunMinutes() const {
    if (!m_running) return 0;
    // The ratio makes the unit a minute and float keeps the fraction: 90 seconds give 1.5.
    return std::chrono::duration<float, std::ratio<60>>(GetClock().Now() - m_runStart).count();
}

void InstrumentModel::SetRequestObserver(std::function<void(int command)> observer) {
    std::lock_guard guard(m_lock);
    m_observer = std::move(observer);
}

EthernetAnswer InstrumentModel::Handle(const std::string& packet) {
    std::unique_lock guard(m_lock);
    // A fault answers before the packet is decoded, so such a request reaches neither the observer
    // nor m_commands.
    if (m_fault == Fault::Stall) return EthernetAnswer::Stalled();
    if (m_fault == Fault::Drop) return EthernetAnswer::Dropped();
    if (m_fault == Fault::Trickle) return EthernetAnswer::Trickled();
    ModelRequest request = ReadRequest(packet);
    const int command = request.command;
    if (command < 0) return EthernetAnswer::Reply(400);
    if (m_observer) {
        // Called through a copy and without the lock, the observer may itself use Commands or
        // SetFault, which would otherwise deadlock on the non-recursive mutex.
        const std::function<void(int)> observer = m_observer;
        guard.unlock();
        observer(command);
        guard.lock();
    }
    m_commands.push_back(command);
    WireReader payload(request.payload);
    return EthernetAnswer::Reply(200, Answer(command, payload));
}

}  // namespace tolk::sim
