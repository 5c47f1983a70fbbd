/*
 * Simulates a pump module that keeps its state behind one lock and works out the rest when asked.
 * AnswerTo locks and Answer sends the message on by secondary address to the run, event or pump
 * commands. A run has to be enabled first and then started by the matching trigger; from then on
 * run state, flow and pressure are computed from the time since m_runStart, so nothing has to
 * tick. Public readers lock and call the "Now" helpers, which expect the lock to be held.
 */
#include "Simulators/gpibbus/models/PexinModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tolk::sim {

namespace {

constexpr int kIdentifySecondary = 0;
constexpr int kRunSecondary = 1;
constexpr int kEventSecondary = 2;
constexpr int kAllPumpsSecondary = 9;
constexpr int kFirstPumpSecondary = 10;
constexpr int kAutosamplerSecondary = 13;
constexpr size_t kSegmentBlockSize = 255;
constexpr int kChecksumError = 3;
constexpr double kPsiPerPressureUnit = 23.5294;
constexpr double kPsiPerMlMin = 500.0;
constexpr double kCountsPerMlMin = 2000.0;
// A hundredth of a minute is 60 / 100 seconds.
constexpr double kSecondsPerHundredth = 0.6;
constexpr uint16_t kAutosamplerBit = 0x100;
// Shares the "GR" byte with the outputs and switches, whose bits it does not overlap.
constexpr uint8_t kStopIntBit = 0x20;
// What starts an enabled run.
constexpr char kSoftwareTrigger = 'T';
constexpr char kContactClosure = 'R';

// Takes formats with a single unsigned value; a text over 31 characters would be cut off.
std::string Format(const char* format, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The hexadecimal number after `prefix`, as "PF,#H0FA0" carries it.
std::optional<uint16_t> HexAfter(const std::string& text, std::string_view prefix) {
    // "PF,#H0FA0" gives 4000. Missing digits, a value above FFFF or anything after the number
    // gives nothing, so the command is ignored.
    if (!StartsWith(text, prefix)) return std::nullopt;
    uint16_t value = 0;
    const char* first = text.data() + prefix.size();
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value, 16);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

// The bytes go through uint8_t because a signed char of 0x80 or more would spread its sign over
// the high byte. 0x0F, 0xA0 gives 4000. The caller makes sure that at + 1 lies inside the text.
uint16_t BigEndian(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>((static_cast<uint8_t>(bytes[at]) << 8) |
                                 static_cast<uint8_t>(bytes[at + 1]));
}

}  // namespace

// Letters other than A, B and C are passed over; a pump not named stays absent.
PexinModel::PexinModel(const std::string& pumps) {
    for (char pump : pumps) {
        if (pump >= 'A' && pump < 'A' + kPumps)
            m_pumps[static_cast<size_t>(pump - 'A')].present = true;
    }
}

void PexinModel::SetPumpPresent(int pump, bool present) {
    std::lock_guard guard(m_state);
    // at() throws std::out_of_range for an index outside 0 to 2, a negative one included, since
    // the cast makes it huge.
    m_pumps.at(static_cast<size_t>(pump)).present = present;
}

void PexinModel::SetErrorCode(std::optional<int> code) {
    std::lock_guard guard(m_state);
    // Hides m_error without changing it: "E" clears the module's own code but not a forced one.
    m_forcedError = code;
}

void PexinModel::SetStopInt(bool on) {
    std::lock_guard guard(m_state);
    m_stopInt = on;
}

void PexinModel::SetPressure(int pump, std::optional<double> psi) {
    std::lock_guard guard(m_state);
    m_pumps.at(static_cast<size_t>(pump)).forcedPsi = psi;
}

void PexinModel::SetAutosamplerMessage(const std::string& message) {
    std::lock_guard guard(m_state);
    m_autosamplerMessage = message;
}

std::vector<PexinModel::Segment> PexinModel::Segments(int pump) const {
    std::lock_guard guard(m_state);
    std::vector<Segment> segments;
    // The map gives the segments in order of their number, not of arrival.
    for (const auto& [number, segment] : m_pumps.at(static_cast<size_t>(pump)).segments) {
        segments.push_back(segment);
    }
    return segments;
}

uint16_t PexinModel::FlowCounts(int pump) const {
    std::lock_guard guard(m_state);
    return FlowNow(m_pumps.at(static_cast<size_t>(pump)));
}

double PexinModel::PressurePsi(int pump) const {
    std::lock_guard guard(m_state);
    return PsiNow(m_pumps.at(static_cast<size_t>(pump)));
}

char PexinModel::RunState() const {
    std::lock_guard guard(m_state);
    return RunStateNow();
}

int PexinModel::ErrorCode() const {
    std::lock_guard guard(m_state);
    return ErrorCodeNow();
}

uint8_t PexinModel::Outputs() const {
    std::lock_guard guard(m_state);
    return m_outputs;
}

std::string PexinModel::EventList() const {
    std::lock_guard guard(m_state);
    return m_eventList;
}

bool PexinModel::EventsEnabled() const {
    std::lock_guard guard(m_state);
    return m_eventsEnabled;
}

uint16_t PexinModel::RunTime() const {
    std::lock_guard guard(m_state);
    return m_runTime;
}

int PexinModel::RunsStarted() const {
    std::lock_guard guard(m_state);
    return m_runsStarted;
}

void PexinModel::Trigger() {
    // The base class is called before m_state is taken, so its work is not done under this lock.
    ScriptedDevice::Trigger();
    std::lock_guard guard(m_state);
    StartRun(kSoftwareTrigger);
}

void PexinModel::ContactClosure() {
    std::lock_guard guard(m_state);
    StartRun(kContactClosure);
}

std::optional<std::string> PexinModel::AnswerTo(int secondary, const std::string& message) {
    // The one lock for the whole command. The helpers below must not call the public readers,
    // which would lock the same non-recursive mutex again.
    std::lock_guard guard(m_state);
    return Answer(secondary, message);
}

std::optional<std::string> PexinModel::Answer(int secondary, const std::string& message) {
    if (secondary == kIdentifySecondary && message == "I") {
        const auto fitted = std::count_if(m_pumps.begin(), m_pumps.end(),
                                          [](const Pump& pump) { return pump.present; });
        char text[64];
        // Seven bytes of head, the name padded to 28 and five bytes of version make the 40 bytes,
        // which puts the version at 35.
        std::snprintf(text, sizeof text, "I01,P%c,%-28s%s", static_cast<char>('0' + fitted),
                      "TROV INTERFACE PROCESSOR", "02.10");
        return std::string(text);
    }
    if (secondary == kRunSecondary) return RunControl(message);
    if (secondary == kEventSecondary) return Events(message);
    if (secondary == kAllPumpsSecondary) {
        if (message == "PN") {
            // Must come before the flows are zeroed: StopRun stores the flow each pump has reached
            // and would overwrite the zeros.
            StopRun();
            for (Pump& pump : m_pumps) pump.flow = 0;
        } else if (message == "PU") {
            // The text is 15 bytes long, so the counts start at byte 15. They are raw bytes and
            // may be zero, so the reply must be handled by its length, not as a C string.
            std::string reply = "PU,FLOW COUNTS:";
            for (const Pump& pump : m_pumps) {
                uint16_t counts = pump.present ? FlowNow(pump) : 0;
                reply += static_cast<char>(counts >> 8);
                reply += static_cast<char>(counts & 0xFF);
            }
            return reply;
        }
        return std::nullopt;
    }
    if (secondary >= kFirstPumpSecondary && secondary < kFirstPumpSecondary + kPumps) {
        return PumpCommand(secondary - kFirstPumpSecondary, message);
    }
    if (secondary == kAutosamplerSecondary && message == "WR") {
        // Reading empties the message, which also clears its bit in the "V" status; a second "WR"
        // gets just "WR,".
        return "WR," + std::exchange(m_autosamplerMessage, {});
    }
    // Detector channels ("C,0"), "WI,1", anything else and anything without
    // a secondary address: taken without an answer.
    return std::nullopt;
}

std::optional<std::string> PexinModel::RunControl(const std::string& message) {
    if (message == "V") {
        // A running module gives 0x0200, and 0x0300 with an autosampler message waiting.
        uint16_t status = static_cast<uint16_t>((RunStateNow() - '0') << 8);
        if (!m_autosamplerMessage.empty()) status |= kAutosamplerBit;
        return Format("V,STATUS,%04X", status) + "\r\n";
    }
    if (message == "K") return Format("K,ERRORS,%04X", static_cast<unsigned>(ErrorCodeNow()));
    if (message == "X,0") {
        // The pumps keep the flow they had reached; "PN" is the command that also sets it to 0.
        StopRun();
    } else if (message == "E") {
        m_error = 0;
    } else if (message == "B") {
        StartRun(kSoftwareTrigger);
    } else if (message == "LT,1") {
        // Enabling replaces an earlier enable, so the last of "LT,1" and "LR,1" decides which
        // trigger counts.
        m_armedFor = kSoftwareTrigger;
    } else if (message == "LR,1") {
        m_armedFor = kContactClosure;
    } else if (auto runTime = HexAfter(message, "Z,#H")) {
        // "Z,#H03E8" sets 1000 hundredths, a run of ten minutes.
        m_runTime = *runTime;
    }
    return std::nullopt;
}

std::optional<std::string> PexinModel::Events(const std::string& message) {
    if (message == "GR") {
        // Output 1 set and STOP INT on give 0x01 | 0x20, sent as "21".
        uint8_t bits = static_cast<uint8_t>(m_outputs | (m_stopInt ? kStopIntBit : 0));
        return Format("GR,OUTPUTS%02X", bits) + "\r\n";
    }
    // "QE" and "QC" are tested before the plain "Q", which would otherwise store them as an event
    // list.
    if (message == "QE,0" || message == "QE,1") {
        m_eventsEnabled = message == "QE,1";
    } else if (message == "QC") {
        m_eventList.clear();
    } else if (StartsWith(message, "Q")) {
        m_eventList = message.substr(1);
    } else if (StartsWith(message, "A")) {
        ImmediateEvent(message.substr(1));
    }
    return std::nullopt;
}

std::optional<std::string> PexinModel::PumpCommand(int index, const std::string& message) {
    Pump& pump = m_pumps[static_cast<size_t>(index)];
    if (message == "PV") return std::string("PV,PRESENT") + (pump.present ? '1' : '0') + "\r\n";
    if (message == "PP") {
        // At 1 mL/min the 500 psi make 21.25 units, rounded to 21 and sent as "15". The clamp
        // keeps the field at two digits, so readings level off near 6000 psi.
        double units = std::round(PsiNow(pump) / kPsiPerPressureUnit);
        return Format("PP,PRESS#H%02X", static_cast<unsigned>(std::clamp(units, 0.0, 255.0))) +
               "\r\n";
    }
    if (message == "PC") {
        pump.segments.clear();
    } else if (StartsWith(message, "PD,#J")) {
        TakeSegment(pump, message);
    } else if (auto flow = HexAfter(message, "PF,#H")) {
        // During a run this is the flow until the first segment starts; from then on the segments
        // decide.
        pump.flow = *flow;
    }
    return std::nullopt;
}

// Takes a block whole or not at all: a wrong length or checksum latches the error and leaves the
// stored segments as they were.
void PexinModel::TakeSegment(Pump& pump, const std::string& block) {
    uint8_t sum = 0;
    // Sums modulo 256 from the byte after "PD,#J" to the end. The total must be 0, so if the other
    // bytes add up to 0x1F0 the checksum byte has to be 0x10.
    for (size_t i = 5; i < block.size(); ++i) sum = static_cast<uint8_t>(sum + block[i]);
    if (block.size() != kSegmentBlockSize || sum != 0) {
        m_error = kChecksumError;
        return;
    }
    Segment segment;
    segment.number = static_cast<uint8_t>(block[5]);
    segment.startTime = BigEndian(block, 6);
    segment.duration = BigEndian(block, 8);
    segment.startFlow = BigEndian(block, 10);
    segment.endFlow = BigEndian(block, 12);
    // A segment sent again under the same number replaces the earlier one. FlowNow walks the map
    // by number, so start times have to rise with the numbers.
    pump.segments[segment.number] = segment;
}

void PexinModel::ImmediateEvent(const std::string& spec) {
    // ",T1C," sets output 1, ",R2O," opens switch 2; a target alone changes
    // nothing.
    if (spec.size() < 4 || spec[0] != ',') return;
    int number = spec[2] - '0';
    // Stays 0 for an unknown target or number, and then neither line below changes an output. "T2"
    // gives 0x02.
    uint8_t bit = 0;
    if (spec[1] == 'T' && number >= 1 && number <= 4) bit = static_cast<uint8_t>(1 << (number - 1));
    if (spec[1] == 'R' && (number == 1 || number == 2)) bit = number == 1 ? 0x40 : 0x80;
    if (spec[3] == 'C') m_outputs |= bit;
    if (spec[3] == 'O') m_outputs &= static_cast<uint8_t>(~bit);
}

void PexinModel::StartRun(char trigger) {
    // m_runStart stays set after the run time has passed, so a completed run blocks the next one
    // until StopRun clears it.
    if (m_armedFor != trigger || m_runStart) return;
    m_armedFor = 0;
    ++m_runsStarted;
    m_runStart = GetClock().Now();
}

void PexinModel::StopRun() {
    // The pumps hold the flow they had reached.
    for (Pump& pump : m_pumps) pump.flow = FlowNow(pump);
    // Has to follow the loop: with no run FlowNow returns the stored flow, and the point reached
    // in the gradient would be lost.
    m_runStart.reset();
    m_armedFor = 0;
}

int PexinModel::ErrorCodeNow() const {
    return m_forcedError.value_or(m_error);
}

// Gives 0 with no run; 90 seconds after the start it gives 150.
double PexinModel::RunHundredths() const {
    if (!m_runStart) return 0;
    std::chrono::duration<double> elapsed = GetClock().Now() - *m_runStart;
    return elapsed.count() / kSecondsPerHundredth;
}

char PexinModel::RunStateNow() const {
    if (!m_runStart) return '0';
    // With a run time of 0 the run is complete as soon as it starts.
    return RunHundredths() < m_runTime ? '2' : '4';
}

// Follows the segments in order. Before the first the pump's own flow holds; between two, and
// after the last, the end flow of the one before. A segment from 0 over 50 tenths, 2000 to 4000
// counts, gives 3000 at 250 hundredths. The segments go on being followed after the run time has
// passed.
uint16_t PexinModel::FlowNow(const Pump& pump) const {
    if (!pump.present) return 0;
    if (!m_runStart) return pump.flow;
    const double now = RunHundredths();
    double flow = pump.flow;
    for (const auto& [number, segment] : pump.segments) {
        const double start = segment.startTime;
        // Tenths of a minute become hundredths, the unit of the start time. A length of 0 never
        // reaches the division below, because now is already at or past the end.
        const double length = segment.duration * 10.0;
        if (now < start) break;
        if (now < start + length) {
            double part = (now - start) / length;
            flow = segment.startFlow + part * (segment.endFlow - segment.startFlow);
            break;
        }
        flow = segment.endFlow;
    }
    return static_cast<uint16_t>(std::lround(flow));
}

double PexinModel::PsiNow(const Pump& pump) const {
    // A forced pressure counts even for an absent pump or one without flow.
    if (pump.forcedPsi) return *pump.forcedPsi;
    return FlowNow(pump) / kCountsPerMlMin * kPsiPerMlMin;
}

std::shared_ptr<BusDevice> MakePexinModel(const ModelSettings& settings, std::string* why) {
    if (!OnlyKnownSettings(settings, {"pumps"}, why)) return nullptr;
    auto pumps = settings.find("pumps");
    std::string fitted = pumps == settings.end() ? "ABC" : pumps->second;
    // Only these two fittings pass, though the constructor would take other letters.
    if (fitted != "ABC" && fitted != "AB") {
        if (why) *why = "pumps must be ABC or AB, not \"" + fitted + "\"";
        return nullptr;
    }
    return std::make_shared<PexinModel>(fitted);
}

}  // namespace tolk::sim
