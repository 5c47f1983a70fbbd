/*
 * Simulates a heater whose temperature is worked out on demand, with no thread or timer. Update
 * moves the measured value on by the time since the last call, so whatever reads or changes it
 * calls Update first, under m_state. AnswerTo takes a message through the scripted answers, then
 * the queries, then the settings, which change a value in tenths and give no reply.
 */
#include "Simulators/gpibbus/models/CorrinModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Simulators/gpibbus/models/AsciiFields.h"

namespace tolk::sim {

namespace {

constexpr size_t kHeadLength = 8;  // "PA,Q,Z1M", "PA,X,Z1S"

}  // namespace

CorrinModel::CorrinModel() : m_updated(GetClock().Now()) {
    SetEcho(false);
}

void CorrinModel::Force(double celsius) {
    std::lock_guard guard(m_state);
    Update();
    m_forced = celsius;
    m_measured = celsius;
}

void CorrinModel::Release() {
    std::lock_guard guard(m_state);
    // Runs while the value is still forced, so the held time is used up and does not count as
    // heating afterwards.
    Update();
    m_forced.reset();
}

double CorrinModel::Measured() {
    std::lock_guard guard(m_state);
    Update();
    return m_measured;
}

double CorrinModel::SetPoint() {
    std::lock_guard guard(m_state);
    return m_setPoint / 10.0;
}

double CorrinModel::LowerLimit() {
    std::lock_guard guard(m_state);
    return m_lowerLimit / 10.0;
}

double CorrinModel::UpperLimit() {
    std::lock_guard guard(m_state);
    return m_upperLimit / 10.0;
}

void CorrinModel::Update() {
    const Clock::TimePoint now = GetClock().Now();
    const double minutes = std::chrono::duration<double, std::ratio<60>>(now - m_updated).count();
    m_updated = now;
    if (m_forced) return;
    // A set point of 0 or below lets the column drift to room temperature.
    const double target = m_setPoint > 0 ? m_setPoint / 10.0 : kRoomTemperature;
    const double step = kRatePerMinute * minutes;
    // The step stops at the target: from 22.0 toward 45.2, two minutes give 34.0 and four give
    // 45.2, not 46.0.
    m_measured = target > m_measured ? std::min(target, m_measured + step)
                                     : std::max(target, m_measured - step);
}

std::optional<std::string> CorrinModel::AnswerTo(int secondary, const std::string& message) {
    if (auto scripted = ScriptedAnswer(secondary, message)) return scripted;
    std::lock_guard guard(m_state);
    // Comes before a new set point is stored, so the time already passed counts toward the old
    // target.
    Update();
    if (message == "ID") return std::string(kIdentification);
    if (message.size() < kHeadLength) return std::nullopt;
    const std::string head = message.substr(0, kHeadLength);
    if (message.size() == kHeadLength) {
        if (head == "PA,Q,Z1M") return head + std::to_string(std::lround(m_measured * 10.0));
        if (head == "PA,Q,Z1S") return head + std::to_string(m_setPoint);
        if (head == "PA,Q,Z1U") return head + std::to_string(m_lowerLimit);
        if (head == "PA,Q,Z1O") return head + std::to_string(m_upperLimit);
        return std::nullopt;
    }
    // A setting: "PA,X,Z1?<tenths>E".
    if (head.compare(0, 7, "PA,X,Z1") != 0 || message.back() != 'E') return std::nullopt;
    // The text is longer than the head here, so the length cannot go below zero. "PA,X,Z1S452E"
    // has 12 characters and leaves "452"; with no digits the field is empty and the setting is
    // ignored.
    auto tenths = IntegerField(message.substr(kHeadLength, message.size() - kHeadLength - 1));
    if (!tenths) return std::nullopt;
    switch (head[7]) {
        case 'S':
            m_setPoint = *tenths;
            break;
        case 'U':
            m_lowerLimit = *tenths;
            break;
        case 'O':
            m_upperLimit = *tenths;
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::shared_ptr<BusDevice> MakeCorrinModel(const ModelSettings& settings, std::string* why) {
    if (!OnlyKnownSettings(settings, {}, why)) return nullptr;
    return std::make_shared<CorrinModel>();
}

}  // namespace tolk::sim
