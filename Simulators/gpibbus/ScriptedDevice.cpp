/*
 * Collects written bytes until END, works out the answer at that moment and hands it out once at
 * the next Talk. Queued faults can spoil either the write or the answer. Every public operation
 * takes m_lock, while TakeFault, AnswerTo and ScriptedAnswer expect it to be held already.
 */
#include "Simulators/gpibbus/ScriptedDevice.h"

namespace tolk::sim {

void ScriptedDevice::On(const std::string& command, const std::string& reply, int secondary) {
    std::lock_guard guard(m_lock);
    m_script[{secondary, command}] = reply;
}

void ScriptedDevice::SetEcho(bool on) {
    std::lock_guard guard(m_lock);
    m_echo = on;
}

void ScriptedDevice::Inject(Fault fault, int times, std::chrono::milliseconds delay) {
    std::lock_guard guard(m_lock);
    // One entry per spoiled transfer; zero or negative `times` adds none.
    for (int i = 0; i < times; ++i) m_faults.push_back({fault, delay});
}

std::vector<ScriptedDevice::Message> ScriptedDevice::Received() const {
    std::lock_guard guard(m_lock);
    return {m_received.begin(), m_received.end()};
}

int ScriptedDevice::Triggers() const {
    std::lock_guard guard(m_lock);
    return m_triggers;
}

int ScriptedDevice::Clears() const {
    std::lock_guard guard(m_lock);
    return m_clears;
}

int ScriptedDevice::InterfaceClears() const {
    std::lock_guard guard(m_lock);
    return m_interfaceClears;
}

// Only the front of the queue is considered, so faults strike in the order injected: a RefuseWrite
// queued behind a NoAnswer lets writes through until a read has used up the NoAnswer.
std::optional<ScriptedDevice::Injected> ScriptedDevice::TakeFault(bool forWrite) {
    if (m_faults.empty() || (m_faults.front().fault == Fault::RefuseWrite) != forWrite) {
        return std::nullopt;
    }
    Injected injected = m_faults.front();
    m_faults.pop_front();
    return injected;
}

std::optional<std::string> ScriptedDevice::ScriptedAnswer(int secondary,
                                                          const std::string& message) const {
    // A reply scripted for the exact secondary wins over one for any secondary.
    for (int key : {secondary, kAnySecondary}) {
        auto it = m_script.find({key, message});
        if (it != m_script.end()) return it->second;
    }
    if (m_echo) return message;
    return std::nullopt;
}

std::optional<std::string> ScriptedDevice::AnswerTo(int secondary, const std::string& message) {
    return ScriptedAnswer(secondary, message);
}

bool ScriptedDevice::Receive(int secondary, std::string_view bytes, bool end) {
    std::lock_guard guard(m_lock);
    // A refused write leaves no record and keeps the partial message and the waiting answer as
    // they were.
    if (TakeFault(true)) return false;
    if (m_received.size() == kMessagesKept) m_received.pop_front();
    m_received.push_back({secondary, std::string(bytes), end});
    m_partial += bytes;
    // New bytes discard an unread answer, even before their END arrives.
    m_answer.reset();
    if (end) {
        // "AB" without END and then "C" with END are answered as "ABC", at the secondary of the
        // last write.
        m_answer = AnswerTo(secondary, m_partial);
        m_partial.clear();
    }
    return true;
}

Answer ScriptedDevice::Talk(int /*secondary*/) {
    std::lock_guard guard(m_lock);
    Answer answer;
    // Moves the answer out, so a second Talk without a new message finds nothing.
    answer.bytes = std::exchange(m_answer, std::nullopt);
    // Returning before TakeFault saves the fault for a read that has an answer to spoil.
    if (!answer.bytes || answer.bytes->empty()) return answer;
    auto injected = TakeFault(false);
    if (!injected) return answer;
    std::string& bytes = *answer.bytes;
    switch (injected->fault) {
        case Fault::NoAnswer:
            answer.bytes.reset();
            break;
        case Fault::LateAnswer:
            answer.delay = injected->delay;
            break;
        case Fault::WrongEcho:
            // Choosing between two characters makes sure the byte changes: "ID" becomes "?D", and
            // "?D" becomes "!D".
            bytes[0] = bytes[0] == '?' ? '!' : '?';
            break;
        case Fault::WrongLength:
            bytes.push_back('?');
            break;
        // TakeFault(false) does not hand out this fault; the case only completes the switch.
        case Fault::RefuseWrite:
            break;
    }
    return answer;
}

void ScriptedDevice::Trigger() {
    std::lock_guard guard(m_lock);
    ++m_triggers;
}

void ScriptedDevice::Clear() {
    std::lock_guard guard(m_lock);
    ++m_clears;
    // Script, queued faults and the record of messages survive a clear.
    m_partial.clear();
    m_answer.reset();
}

void ScriptedDevice::InterfaceClear() {
    std::lock_guard guard(m_lock);
    // Only counted: a partial message and a waiting answer stay, unlike in Clear.
    ++m_interfaceClears;
}

}  // namespace tolk::sim
