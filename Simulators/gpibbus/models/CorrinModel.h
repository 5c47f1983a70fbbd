// The Corrin column heater on the simulated bus. It answers "ID" with
// "ID,TMPKELDON,<version>" and the queries "PA,Q,Z1M" (measured), "PA,Q,Z1S"
// (set point), "PA,Q,Z1U" (lower limit) and "PA,Q,Z1O" (upper limit) with the
// query followed by the value in tenths of a degree ("PA,Q,Z1M452": 45.2,
// from the ninth character); "PA,X,Z1S<n>E", "PA,X,Z1U<n>E" and
// "PA,X,Z1O<n>E" set them, in tenths. A set point of 0 switches the heater
// off.
//
// The measured temperature moves toward the set point (toward the room
// temperature while the heater is off) by a fixed rate on the suite's
// clock, unless a test forces it to a value.
//
// Thread safety: as TamberModel, one lock of its own, taken after the
// scripted device's.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "Platform/clock/Clock.h"
#include "Simulators/gpibbus/ModelTable.h"
#include "Simulators/gpibbus/ScriptedDevice.h"

namespace tolk::sim {

class CorrinModel : public ScriptedDevice {
public:
    static constexpr const char* kIdentification = "ID,TMPKELDON,1.40";
    static constexpr double kRoomTemperature = 22.0;
    // Degrees per minute the heater moves the column.
    static constexpr double kRatePerMinute = 6.0;

    CorrinModel();

    // Holds the measured temperature at `celsius` until Release.
    void Force(double celsius);
    void Release();

    // In degrees.
    double Measured();
    double SetPoint();
    double LowerLimit();
    double UpperLimit();

    // Only without a secondary address: the heater has none.
    bool Listens(int secondary) const override { return secondary == kNoSecondary; }

protected:
    std::optional<std::string> AnswerTo(int secondary, const std::string& message) override;

private:
    // Moves the measured temperature on to now; the caller holds m_state.
    void Update();

    std::mutex m_state;
    int m_setPoint = 0;  // tenths, 0: heater off
    int m_lowerLimit = 200;
    int m_upperLimit = 600;
    double m_measured = kRoomTemperature;
    std::optional<double> m_forced;
    Clock::TimePoint m_updated;
};

// The bus program's "corrin"; it takes no settings.
std::shared_ptr<BusDevice> MakeCorrinModel(const ModelSettings& settings, std::string* why);

}  // namespace tolk::sim
