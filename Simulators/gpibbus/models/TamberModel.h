// The Tamber multi-solvent pump controller on the simulated bus, without
// secondary addressing. It speaks two-letter ASCII commands with
// comma-separated fields, each written with END on its last byte; a query's
// reply repeats the query's head and puts its value where the driver reads
// it (1-based): "ID,PMPTamber,<version>", "CL,<minutes>" (4),
// "PU,R,<value>" (6), "ST,G,0000,<4 hex digits>" (11),
// "SP,R,<rate>,<A>,<B>,<C>,<D>" (6), "DA,R,<pressure>" (6),
// "TM,R,<temperature>" (6, -1.0 without heater). Commands get no reply.
//
// It keeps the downloaded limits, outputs, sparging, gradient rows (15 at
// most) and timed events, and runs them on the suite's clock: the run clock
// starts on a device trigger once "@D,CL,G,0" armed it, or on a contact
// closure (ContactClosure); the flow follows the gradient rows linearly over
// the run clock while the pump is on ("PM,O"), stands still while held
// ("PM,H", "PM,R" resumes) and is 0 once stopped ("PM,Q"). Closure and
// opening events set their output when the run clock passes their time.
// Pressure follows flow. The status type is what the test (or the
// "status=" setting) makes it; nothing raises an alarm by itself.
//
// Thread safety: the bus thread and the test call it at once; one lock of
// its own guards the state, taken after the scripted device's lock, never
// before it.
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Simulators/gpibbus/ModelTable.h"
#include "Simulators/gpibbus/ScriptedDevice.h"

namespace tolk::sim {

class TamberModel : public ScriptedDevice {
public:
    static constexpr const char* kIdentification = "ID,PMPTamber,3.21";
    static constexpr int kMaxRows = 15;

    struct GradientRow {
        float time;
        float flow;
        std::array<int, 4> percent;  // A to D
        int curve;
    };

    TamberModel();

    void SetStatusType(int type);
    void SetHeater(bool fitted);
    void SetHeadSize(int headSize);
    // The contact-closure input: starts the run clock when it stands.
    void ContactClosure();

    // What the controller holds now.
    double RunClockMinutes();
    bool RunClockRunning();
    bool Armed();
    float Flow();
    std::vector<GradientRow> GradientRows();
    std::vector<std::string> EventCommands();
    std::array<bool, 4> Outputs();

    // Only without a secondary address: the controller has none.
    bool Listens(int secondary) const override { return secondary == kNoSecondary; }
    void Trigger() override;

protected:
    std::optional<std::string> AnswerTo(int secondary, const std::string& message) override;

private:
    enum class Pump { Off, On, Held };
    struct Event {
        float time;
        int output;  // 1..4
        bool closed;
        bool done;
    };

    // The caller holds m_state.
    std::optional<std::string> Query(const std::vector<std::string>& fields);
    void Command(const std::vector<std::string>& fields);
    void SetParameter(int number, const std::string& value);
    std::string ReadParameter(int number);
    // The minutes the run clock shows.
    double ClockMinutes() const;
    void StartClock();
    void StopClock();
    void ApplyEvents();
    // Flow and composition the program gives at the run clock's time.
    void ProgramAt(double minutes, float& flow, std::array<int, 4>& percent) const;
    float CurrentFlow(std::array<int, 4>* percent);

    std::mutex m_state;
    int m_statusType = 0;
    bool m_heater = true;
    int m_headSize = 100;
    int m_parameter9 = 0;
    float m_highLimit = 6000.0f;
    float m_lowLimit = 0.0f;
    float m_temperatureLimit = 60.0f;
    float m_temperatureSetPoint = 25.0f;
    int m_spargeRate = 0;
    std::array<bool, 4> m_sparge{};
    std::array<bool, 4> m_outputs{};
    int m_analogOutput = 1;
    std::vector<GradientRow> m_rows;
    std::vector<Event> m_events;
    std::vector<std::string> m_eventCommands;
    float m_isocraticFlow = 0.0f;
    std::array<int, 4> m_isocraticPercent{100, 0, 0, 0};

    Pump m_pump = Pump::Off;
    float m_heldFlow = 0.0f;
    std::array<int, 4> m_heldPercent{100, 0, 0, 0};
    bool m_armed = false;
    bool m_clockRunning = false;
    Clock::TimePoint m_clockStart{};
    double m_clockMinutes = 0.0;  // while stopped: the time it shows
};

// The bus program's "tamber": settings "head" (the answer to "PU,R,10",
// default 100), "status" (the status type, default 0) and "heater" ("yes",
// the default, or "no"), each a number 0..65535 but the heater.
std::shared_ptr<BusDevice> MakeTamberModel(const ModelSettings& settings, std::string* why);

}  // namespace tolk::sim
