// The common part of the Ethernet instrument models (the Ixtal pump and the
// Rivok organizer): a request handler for every command on an
// EthernetInstrument, the run clock, the queue of alarms and the faults a
// test or the simulator program sets.
//
// Each request is answered from the uploaded packet: the model decodes it,
// changes its state and builds the reply. A command the model does not know
// is answered with the reply code 1011. The run time is taken from
// tolk::GetClock(), so tests move it with their virtual clock.
//
// Faults: Stall keeps every reply back until the instrument releases its
// stalls or stops; Drop closes the connection after the reply's headers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Simulators/ethernet/EthernetInstrument.h"
#include "Simulators/ethernet/ModelPackets.h"

namespace tolk::sim {

class InstrumentModel {
public:
    static constexpr uint16_t kAcknowledge = 0;
    static constexpr uint16_t kRefused = 1;
    static constexpr uint16_t kUnknownCommand = 1011;
    // The commands both models answer.
    static constexpr int kStatus = 21, kAlarm = 18, kLoadMethod = 22, kStart = 15, kStop = 16;
    // The service commands both models answer.
    static constexpr int kSetSerialNumber = 2, kIdentifyOn = 40, kIdentifyOff = 41;
    // The states both models report.
    static constexpr uint8_t kIdle = 1, kRunning = 2;

    // Stall: no answer at all; Drop: the connection closes after the
    // headers; Trickle: the answer comes a byte now and then, never whole.
    enum class Fault { None, Stall, Drop, Trickle };

    virtual ~InstrumentModel() = default;

    // Answers every command uploaded to `instrument` from now on. The model
    // must outlive the instrument's server.
    void Serve(EthernetInstrument& instrument);

    void SetFault(Fault fault);
    // Queues an alarm (level 1 error, 2 warning, 3 information); the
    // remote-alarms byte of the status is set while any is queued.
    void PushAlarm(int level, const std::string& text);
    // The command words received, in order.
    std::vector<int> Commands() const;
    // Called with each request's command word on the instrument's thread,
    // before the model answers it (tests look at what holds meanwhile).
    void SetRequestObserver(std::function<void(int command)> observer);

protected:
    struct Alarm {
        uint8_t level = 0;
        std::string text;
    };
    // The instruments' alarm texts are at most this many bytes.
    static constexpr size_t kAlarmTextBytes = 80;

    // The reply packet to `command` whose request payload `request` reads;
    // called under the model's lock.
    virtual std::string Answer(int command, WireReader& request) = 0;

    bool HasAlarms() const { return !m_alarms.empty(); }
    // The oldest queued alarm, taken off the queue; level 0 and no text when
    // none is queued.
    Alarm TakeAlarm();

    void StartRun();
    void EndRun() { m_running = false; }
    bool Running() const { return m_running; }
    // Minutes since the run started; 0 when no run is on.
    float RunMinutes() const;

    mutable std::mutex m_lock;

private:
    EthernetAnswer Handle(const std::string& packet);

    std::deque<Alarm> m_alarms;
    std::vector<int> m_commands;
    std::function<void(int)> m_observer;
    Fault m_fault = Fault::None;
    bool m_running = false;
    Clock::TimePoint m_runStart{};
};

}  // namespace tolk::sim
