// The Pexin module on the simulated bus: the Trov interface processor and
// its pumps A, B and C, answering on one primary address with its functions
// split over secondary addresses 0 to 13.
//
// Replies echo the command and carry their fields at fixed byte positions,
// counted from the reply's first byte:
//   "I"  (SA 0)       40 bytes: ',' at 3 and 6, the first 'P' at 4 followed by
//                     the pump count, the version at 35-36 '.' 38-39
//   "V"  (SA 1)       15 bytes: status word, four hex digits at 9-12; the run
//                     state ('0' idle, '2' running, '4' complete) is the digit
//                     at 10, whose low bit is the autosampler-message bit 0x100
//   "K"  (SA 1)       13 bytes: error code, four hex digits at 9-12
//   "PV" (SA 10-12)   13 bytes: '1' at 10 when the pump is present
//   "PP" (SA 10-12)   14 bytes: pressure / 23.5294 psi, two hex digits at 10-11
//   "PU" (SA 9)       21 bytes: flow counts of A, B, C, big-endian at 15-20
//   "GR" (SA 2)       14 bytes: outputs and switches, two hex digits at 10-11
//   "WR" (SA 13)      the autosampler message waiting, after "WR,"
// A message without a secondary address gets no answer (the module has none),
// so a probe with "ID" times out.
//
// It takes 255-byte gradient segments ("PD,#J"; a wrong checksum latches
// error code 3 until "E"), event lists ("Q...") and immediate events
// ("A..."), flows ("PF,#H%04X") and run enable ("Z,#H%04X", then "LT,1" or
// "LR,1"). A run enabled with "LT,1" starts on "B" or a device trigger, one
// enabled with "LR,1" on the contact closure alone. The run moves on the
// suite's clock: state '2' until the run time has passed, then '4'; each
// pump's flow goes from a segment's start flow to its end flow over the
// segment, and its pressure follows its flow (500 psi per mL/min). "PN" and
// "X,0" end the run and stop the pumps.
//
// Faults for tests: a pump absent or lost, a forced error code, the STOP INT
// line, a forced pressure, an autosampler message; no answer and a wrong echo
// come from ScriptedDevice's Inject. Everything received is recorded there.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Simulators/gpibbus/ModelTable.h"
#include "Simulators/gpibbus/ScriptedDevice.h"

namespace tolk::sim {

class PexinModel : public ScriptedDevice {
public:
    static constexpr int kPumps = 3;

    // One gradient segment as the module took it.
    struct Segment {
        int number = 0;
        uint16_t startTime = 0;  // hundredths of a minute from the run start
        uint16_t duration = 0;   // tenths of a minute
        uint16_t startFlow = 0;  // flow counts (mL/min x 2000)
        uint16_t endFlow = 0;
    };

    // `pumps`: the pumps fitted, "ABC" or "AB".
    explicit PexinModel(const std::string& pumps = "ABC");

    // Faults and forced values.
    void SetPumpPresent(int pump, bool present);
    void SetErrorCode(std::optional<int> code);  // nothing: the module's own
    void SetStopInt(bool on);
    void SetPressure(int pump, std::optional<double> psi);  // nothing: from the flow
    void SetAutosamplerMessage(const std::string& message);
    // The contact-closure input: starts a run that "LR,1" enabled.
    void ContactClosure();

    // What the module holds.
    std::vector<Segment> Segments(int pump) const;
    uint16_t FlowCounts(int pump) const;
    double PressurePsi(int pump) const;
    char RunState() const;
    int ErrorCode() const;
    uint8_t Outputs() const;
    std::string EventList() const;  // the last "Q" command without its 'Q'
    bool EventsEnabled() const;
    uint16_t RunTime() const;  // hundredths of a minute
    int RunsStarted() const;

    void Trigger() override;

protected:
    std::optional<std::string> AnswerTo(int secondary, const std::string& message) override;

private:
    struct Pump {
        bool present = false;
        uint16_t flow = 0;  // counts set by "PF"
        std::optional<double> forcedPsi;
        std::map<int, Segment> segments;
    };

    // All below with m_state held.
    std::optional<std::string> Answer(int secondary, const std::string& message);
    std::optional<std::string> RunControl(const std::string& message);
    std::optional<std::string> Events(const std::string& message);
    std::optional<std::string> PumpCommand(int pump, const std::string& message);
    void TakeSegment(Pump& pump, const std::string& block);
    void ImmediateEvent(const std::string& spec);
    // Starts the run that was enabled for `trigger`.
    void StartRun(char trigger);
    void StopRun();
    uint16_t FlowNow(const Pump& pump) const;
    double PsiNow(const Pump& pump) const;
    char RunStateNow() const;
    int ErrorCodeNow() const;
    // Minutes x 100 since the run started.
    double RunHundredths() const;

    mutable std::mutex m_state;
    std::array<Pump, kPumps> m_pumps;
    std::optional<int> m_forcedError;
    int m_error = 0;
    bool m_stopInt = false;
    std::string m_autosamplerMessage;
    uint8_t m_outputs = 0;  // bits 0x01-0x08 outputs 1-4, 0x40 and 0x80 switches
    std::string m_eventList;
    bool m_eventsEnabled = false;
    uint16_t m_runTime = 0;
    // What starts the enabled run: 'T' "B" or a device trigger, 'R' the
    // contact closure; 0 none.
    char m_armedFor = 0;
    int m_runsStarted = 0;
    std::optional<Clock::TimePoint> m_runStart;
};

// The "pexin" row of the model table: takes pumps=ABC (the default) or
// pumps=AB.
std::shared_ptr<BusDevice> MakePexinModel(const ModelSettings& settings, std::string* why);

}  // namespace tolk::sim
