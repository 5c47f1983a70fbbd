// A device for tests: answers scripted replies (or echoes what it was sent),
// goes wrong on request and records everything it received. Instrument models
// derive from it and answer in `AnswerTo`; the faults and the record of what
// was received then serve them too.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Simulators/gpibbus/BusDevice.h"

namespace tolk::sim {

class ScriptedDevice : public BusDevice {
public:
    // Faults, each taking effect on the next transfer of its kind.
    enum class Fault {
        NoAnswer,     // the next read gets no answer and times out
        LateAnswer,   // the next answer comes after the given delay
        WrongEcho,    // the first byte of the next answer is wrong
        WrongLength,  // the next answer carries one byte too many
        RefuseWrite,  // the next message is not taken; the write times out
    };
    struct Message {
        int secondary;
        std::string bytes;
        bool end;
    };
    // Matches a message whatever secondary address it was sent to.
    static constexpr int kAnySecondary = gpibwire::kAnySecondary;

    // The answer to the message `command`, sent to `secondary`.
    void On(const std::string& command, const std::string& reply, int secondary = kAnySecondary);
    // Messages without a scripted answer are echoed while on (the default),
    // else left unanswered.
    void SetEcho(bool on);
    // The next `times` transfers of the fault's kind go wrong; a late answer
    // waits `delay`.
    void Inject(Fault fault, int times = 1, std::chrono::milliseconds delay = {});

    // What was written to the device, one entry per write: the last
    // kMessagesKept writes, so that a bus that serves for days holds no more.
    static constexpr size_t kMessagesKept = 10000;
    std::vector<Message> Received() const;
    int Triggers() const;
    int Clears() const;
    int InterfaceClears() const;

    bool Receive(int secondary, std::string_view bytes, bool end) override;
    Answer Talk(int secondary) override;
    void Trigger() override;
    void Clear() override;
    void InterfaceClear() override;

protected:
    // The answer to a whole message (its bytes up to END) at `secondary`;
    // nothing: the device keeps silent. Called with the device's lock held,
    // so it must not call the public operations above. By default the
    // scripted answer.
    virtual std::optional<std::string> AnswerTo(int secondary, const std::string& message);
    // The answer scripted with `On` for the message, else the echo while on.
    std::optional<std::string> ScriptedAnswer(int secondary, const std::string& message) const;

private:
    struct Injected {
        Fault fault;
        std::chrono::milliseconds delay;
    };

    std::optional<Injected> TakeFault(bool forWrite);

    mutable std::mutex m_lock;
    std::map<std::pair<int, std::string>, std::string> m_script;
    bool m_echo = true;
    std::deque<Injected> m_faults;
    std::string m_partial;                // message bytes before END
    std::optional<std::string> m_answer;  // what the device will say next
    std::deque<Message> m_received;       // the oldest first
    int m_triggers = 0;
    int m_clears = 0;
    int m_interfaceClears = 0;
};

}  // namespace tolk::sim
