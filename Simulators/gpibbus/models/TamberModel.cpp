/*
 * Simulates a pump with a run clock, a gradient program and timed outputs, all computed when
 * asked. AnswerTo tries the scripted answers, applies the events that are due, splits the message
 * and offers it to Query; what Query does not answer goes to Command, which changes state without
 * a reply. Flow and composition come from the program at the clock's current minute, so starting,
 * stopping or zeroing the clock moves them too. The private helpers run with m_state held and take
 * no lock.
 */
#include "Simulators/gpibbus/models/TamberModel.h"

#include <algorithm>
#include <chrono>

#include "Platform/text/Format.h"
#include "Simulators/gpibbus/models/AsciiFields.h"

namespace tolk::sim {

namespace {

// The pressure the column gives per mL/min of flow.
constexpr float kPressurePerFlow = 150.0f;

}  // namespace

TamberModel::TamberModel() {
    SetEcho(false);
}

void TamberModel::SetStatusType(int type) {
    std::lock_guard guard(m_state);
    m_statusType = type;
}

void TamberModel::SetHeater(bool fitted) {
    std::lock_guard guard(m_state);
    m_heater = fitted;
}

void TamberModel::SetHeadSize(int headSize) {
    std::lock_guard guard(m_state);
    m_headSize = headSize;
}

void TamberModel::ContactClosure() {
    std::lock_guard guard(m_state);
    // Starts the clock whether or not it was armed, and leaves the arming in place for a later
    // trigger.
    if (!m_clockRunning) StartClock();
}

void TamberModel::Trigger() {
    ScriptedDevice::Trigger();
    std::lock_guard guard(m_state);
    // A trigger counts once for each "@D,CL,G"; without it the clock is left alone.
    if (!m_armed) return;
    m_armed = false;
    StartClock();
}

double TamberModel::RunClockMinutes() {
    std::lock_guard guard(m_state);
    return ClockMinutes();
}

double TamberModel::ClockMinutes() const {
    // A stopped clock shows the minutes it had when it stopped.
    if (!m_clockRunning) return m_clockMinutes;
    return std::chrono::duration<double, std::ratio<60>>(GetClock().Now() - m_clockStart).count();
}

bool TamberModel::RunClockRunning() {
    std::lock_guard guard(m_state);
    return m_clockRunning;
}

bool TamberModel::Armed() {
    std::lock_guard guard(m_state);
    return m_armed;
}

float TamberModel::Flow() {
    std::lock_guard guard(m_state);
    return CurrentFlow(nullptr);
}

std::vector<TamberModel::GradientRow> TamberModel::GradientRows() {
    std::lock_guard guard(m_state);
    return m_rows;
}

std::vector<std::string> TamberModel::EventCommands() {
    std::lock_guard guard(m_state);
    return m_eventCommands;
}

std::array<bool, 4> TamberModel::Outputs() {
    std::lock_guard guard(m_state);
    // Events take effect when someone looks, so those due must be applied before the outputs are
    // read.
    ApplyEvents();
    return m_outputs;
}

std::optional<std::string> TamberModel::AnswerTo(int secondary, const std::string& message) {
    if (auto scripted = ScriptedAnswer(secondary, message)) return scripted;
    std::lock_guard guard(m_state);
    // Done before the command is carried out: a "CL,Q" or "EP,C" would otherwise drop events that
    // were already due.
    ApplyEvents();
    std::vector<std::string> fields = SplitFields(message);
    if (std::optional<std::string> reply = Query(fields)) return reply;
    Command(fields);
    return std::nullopt;
}

std::optional<std::string> TamberModel::Query(const std::vector<std::string>& fields) {
    // SplitFields returns at least one field, even for an empty message.
    const std::string& head = fields[0];
    if (fields.size() == 1 && head == "ID") return std::string(kIdentification);
    // A query has two fields, or three with "R" in the middle, as "PU,R,6". Longer messages go on
    // to Command.
    if (fields.size() != 2 && !(fields.size() == 3 && fields[1] == "R")) return std::nullopt;
    const std::string& verb = fields[1];
    // The mask keeps the value at four digits; a type of 3 gives "ST,G,0000,0003".
    if (head == "ST" && verb == "G") return Format("ST,G,0000,%04X", m_statusType & 0xFFFF);
    if (head == "CL" && verb == "R") return Format("CL,%.2f", ClockMinutes());
    if (head == "TM" && verb == "R") {
        // -1.0 stands for a heater that is not fitted.
        return Format("TM,R,%.1f", m_heater ? m_temperatureSetPoint : -1.0f);
    }
    if (head == "SP" && verb == "R") {
        auto flag = [this](int i) { return m_sparge[static_cast<size_t>(i)] ? 'Y' : 'N'; };
        return Format("SP,R,%d,%c,%c,%c,%c", m_spargeRate, flag(0), flag(1), flag(2), flag(3));
    }
    if (head == "DA" && verb == "R" && fields.size() == 3 && fields[2] == "2") {
        // A flow of 1.5 reads as 225.0.
        return Format("DA,R,%.1f", CurrentFlow(nullptr) * kPressurePerFlow);
    }
    if (head == "PU" && verb == "R" && fields.size() == 3) {
        if (auto number = IntegerField(fields[2])) return "PU,R," + ReadParameter(*number);
    }
    return std::nullopt;
}

std::string TamberModel::ReadParameter(int number) {
    std::array<int, 4> percent{};
    float flow = CurrentFlow(&percent);
    switch (number) {
        case 0:
            // The flow times 100, with 0.5 added because the cast cuts off: 1.5 is sent as 150.
            return Format("%d", static_cast<int>(flow * 100.0f + 0.5f));
        case 1:
        case 2:
        case 3:
        case 4:
            return Format("%d", percent[static_cast<size_t>(number - 1)]);
        case 5:
            return Format("%.1f", m_temperatureLimit);
        case 6:
            return Format("%.1f", m_temperatureSetPoint);
        case 7:
            return Format("%.1f", m_highLimit);
        case 8:
            return Format("%.1f", m_lowLimit);
        case 9:
            return Format("%d", m_parameter9);
        case 10:
            return Format("%d", m_headSize);
        case 11:
        case 12:
        case 13:
        case 14:
            // Parameters 11 to 14 are outputs 1 to 4, already brought up to date by AnswerTo.
            return m_outputs[static_cast<size_t>(number - 11)] ? "1" : "0";
        default:
            return "0";
    }
}

void TamberModel::Command(const std::vector<std::string>& fields) {
    // A missing field reads as empty, so short messages can be compared without checking their
    // length.
    auto field = [&fields](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    const std::string head = field(0) + "," + field(1);
    if (head == "PU,S" && fields.size() == 4) {
        if (auto number = IntegerField(fields[2])) SetParameter(*number, fields[3]);
    } else if (head == "PM,O") {
        m_pump = Pump::On;
    } else if (head == "PM,Q") {
        m_pump = Pump::Off;
    } else if (head == "PM,H" && m_pump == Pump::On) {
        // Taken while m_pump is still On, since CurrentFlow goes by that state and would otherwise
        // return the old held values.
        m_heldFlow = CurrentFlow(&m_heldPercent);
        m_pump = Pump::Held;
    } else if (head == "PM,R" && m_pump == Pump::Held) {
        // The clock runs on during a hold, so the flow goes to the program's present point, not
        // back to where it was held.
        m_pump = Pump::On;
    } else if (head == "PM,C") {
        m_rows.clear();
    } else if (head == "PM,P" && fields.size() == 9 && m_rows.size() < kMaxRows) {
        GradientRow row{static_cast<float>(NumberField(fields[2]).value_or(0)),
                        static_cast<float>(NumberField(fields[3]).value_or(0)),
                        {},
                        IntegerField(fields[8]).value_or(6)};
        // An unreadable percentage counts as 0. Rows are kept in order of arrival, and ProgramAt
        // expects their times to rise; once kMaxRows are stored, further rows are ignored.
        for (size_t i = 0; i < 4; ++i) row.percent[i] = IntegerField(fields[4 + i]).value_or(0);
        m_rows.push_back(row);
    } else if (head == "PM,G" && fields.size() == 9) {
        m_isocraticFlow = static_cast<float>(NumberField(fields[4]).value_or(0));
        for (size_t i = 0; i < 4; ++i) {
            m_isocraticPercent[i] = static_cast<int>(NumberField(fields[5 + i]).value_or(0));
        }
        // With rows left, ProgramAt would follow them and pass over the flow just set.
        m_rows.clear();
        m_pump = Pump::On;
    } else if (head == "CL,Q") {
        StopClock();
    } else if (head == "CL,Z") {
        m_clockMinutes = 0.0;
        // A running clock is read from m_clockStart, so clearing the stored minutes alone would
        // not bring it to zero. It goes on running from 0.
        if (m_clockRunning) m_clockStart = GetClock().Now();
        // Lets the events take effect again in the next pass; the outputs stay as they are.
        for (Event& event : m_events) event.done = false;
    } else if (head == "CL,G") {
        StartClock();
    } else if (head == "@D,CL" && field(2) == "G") {
        m_armed = true;
    } else if (head == "SP,F" && fields.size() == 3) {
        m_spargeRate = IntegerField(fields[2]).value_or(m_spargeRate);
    } else if ((head == "SP,Y" || head == "SP,N") && fields.size() == 3) {
        // An unreadable number becomes 0, which the range check turns away.
        int solvent = IntegerField(fields[2]).value_or(0);
        if (solvent >= 1 && solvent <= 4)
            m_sparge[static_cast<size_t>(solvent - 1)] = head == "SP,Y";
    } else if (head == "PA,X" && field(2) == "CO" && fields.size() == 4) {
        m_analogOutput = IntegerField(fields[3]).value_or(m_analogOutput);
    } else if (head == "EP,C") {
        m_events.clear();
        m_eventCommands.clear();
    } else if (fields[0] == "EP" && fields.size() >= 4) {
        // The command is put together again and recorded even if it is not one that switches an
        // output.
        std::string command = fields[0];
        for (size_t i = 1; i < fields.size(); ++i) command += "," + fields[i];
        m_eventCommands.push_back(command);
        int output = IntegerField(fields.back()).value_or(0);
        // "EP,T,2.5,3" closes output 3 at 2.5 minutes, and "EP,F" opens it. The range check here
        // is what lets ApplyEvents use the output as an index.
        if ((head == "EP,T" || head == "EP,F") && output >= 1 && output <= 4) {
            m_events.push_back({static_cast<float>(NumberField(fields[2]).value_or(0)), output,
                                head == "EP,T", false});
        }
    }
}

void TamberModel::SetParameter(int number, const std::string& value) {
    auto parsed = NumberField(value);
    // A value that is not a number leaves the setting as it was. Parameters without a case below,
    // such as the head size, cannot be set over the bus.
    if (!parsed) return;
    const auto setting = static_cast<float>(*parsed);
    switch (number) {
        case 5:
            m_temperatureLimit = setting;
            break;
        case 6:
            m_temperatureSetPoint = setting;
            break;
        case 7:
            m_highLimit = setting;
            break;
        case 8:
            m_lowLimit = setting;
            break;
        case 11:
        case 12:
        case 13:
        case 14:
            m_outputs[static_cast<size_t>(number - 11)] = setting == 1.0f;
            break;
        default:
            break;
    }
}

void TamberModel::StartClock() {
    if (m_clockRunning) return;
    // Dates the start back by the minutes already shown: a clock stopped at 3.0 starts three
    // minutes before now and so goes on from 3.0.
    m_clockStart =
        GetClock().Now() - std::chrono::duration_cast<Clock::Duration>(
                               std::chrono::duration<double, std::ratio<60>>(m_clockMinutes));
    m_clockRunning = true;
}

void TamberModel::StopClock() {
    if (!m_clockRunning) return;
    // Must be read before the flag is cleared, after which ClockMinutes returns the old stored
    // value.
    m_clockMinutes = ClockMinutes();
    m_clockRunning = false;
}

void TamberModel::ApplyEvents() {
    if (!m_clockRunning) return;
    const double now = ClockMinutes();
    for (Event& event : m_events) {
        // done keeps an event from being applied again, so a later "PU,S" on the same output is
        // not undone at the next look.
        if (event.done || event.time > now) continue;
        m_outputs[static_cast<size_t>(event.output - 1)] = event.closed;
        event.done = true;
    }
}

// Finds the program's flow and composition at a given minute. Before the first row its values
// hold, after the last row those of the last. Between two rows both change in a straight line:
// flow 1.0 at minute 0 and 2.0 at minute 10 give 1.5 at minute 5.
void TamberModel::ProgramAt(double minutes, float& flow, std::array<int, 4>& percent) const {
    if (m_rows.empty()) {
        flow = m_isocraticFlow;
        percent = m_isocraticPercent;
        return;
    }
    size_t next = 0;
    while (next < m_rows.size() && m_rows[next].time <= minutes) ++next;
    // next is the first row later than minutes, so the row before it is the one in force; of rows
    // with equal times the last counts.
    const GradientRow& from = m_rows[next == 0 ? 0 : next - 1];
    if (next == 0 || next == m_rows.size()) {
        flow = from.flow;
        percent = from.percent;
        return;
    }
    const GradientRow& to = m_rows[next];
    const double share = to.time > from.time ? (minutes - from.time) / (to.time - from.time) : 1.0;
    flow = static_cast<float>(from.flow + (to.flow - from.flow) * share);
    for (size_t i = 0; i < 4; ++i) {
        // The 0.5 rounds to the nearest whole percent: from 25 to 50 at a share of 0.25, 31.25
        // becomes 31.
        percent[i] =
            static_cast<int>(from.percent[i] + (to.percent[i] - from.percent[i]) * share + 0.5);
    }
}

float TamberModel::CurrentFlow(std::array<int, 4>* percent) {
    std::array<int, 4> composition{};
    float flow = 0.0f;
    switch (m_pump) {
        case Pump::Off:
            // A pump that is off still reports the composition at the start of the program, with a
            // flow of 0.
            ProgramAt(0.0, flow, composition);
            flow = 0.0f;
            break;
        case Pump::Held:
            flow = m_heldFlow;
            composition = m_heldPercent;
            break;
        case Pump::On:
            ProgramAt(ClockMinutes(), flow, composition);
            break;
    }
    // Callers that need the flow alone pass nullptr.
    if (percent) *percent = composition;
    return flow;
}

std::shared_ptr<BusDevice> MakeTamberModel(const ModelSettings& settings, std::string* why) {
    if (!OnlyKnownSettings(settings, {"head", "status", "heater"}, why)) return nullptr;
    auto tamber = std::make_shared<TamberModel>();
    for (const auto& [key, value] : settings) {
        // Handled first because its value is a word, which the number check below would refuse.
        if (key == "heater") {
            if (value != "yes" && value != "no") {
                if (why) *why = "heater must be yes or no, not \"" + value + "\"";
                return nullptr;
            }
            tamber->SetHeater(value == "yes");
            continue;
        }
        auto number = IntegerField(value);
        if (!number || *number < 0 || *number > 0xFFFF) {
            if (why) *why = key + " must be a number 0..65535, not \"" + value + "\"";
            return nullptr;
        }
        if (key == "head") tamber->SetHeadSize(*number);
        if (key == "status") tamber->SetStatusType(*number);
    }
    return tamber;
}

}  // namespace tolk::sim
