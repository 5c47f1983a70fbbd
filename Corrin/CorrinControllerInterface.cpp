/*
 * Fills the held records by running a query table through ReadAll, and hands out pointers to them,
 * so a later refresh changes what a caller already sees. GetStatus derives the alarm state from
 * the values just read, and GetAlarm only words the held state. Settings go out as whole tenths; a
 * method comes down to one SetTemperature call.
 */
#include "Corrin/CorrinControllerInterface.h"

#include "Corrin/CorrinReplies.h"
#include "Platform/text/Format.h"
#include "TolkCommon/xml/NumberText.h"

namespace {

// The heater-off limits, in tenths.
constexpr int kOffUpperTenths = 600;
constexpr int kOffLowerTenths = 200;

// Degrees as the heater's tenths: a hundredth up, then cut.
int Tenths(float degrees) {
    // The hundredth counters floats just under their tenth: 37.3f would be cut to 372 without it
    // and gives 373 with it.
    return tolk::TruncateToInt((static_cast<double>(degrees) + 0.01) * 10.0);
}

}  // namespace

CCorrinControllerInterface::CCorrinControllerInterface(Remote* remote)
    : AsciiBusController(remote, "CorrinController") {}

const CCorrinConfig* CCorrinControllerInterface::GetConfig(bool refresh) {
    if (refresh && !ReadAll(CorrinConfigQueries(), m_Config)) return nullptr;
    return &m_Config;
}

const CCorrinStatus* CCorrinControllerInterface::GetStatus(bool refresh) {
    if (!refresh) return &m_Status;
    if (!ReadAll(CorrinStatusQueries(), m_Status)) return nullptr;
    // Both comparisons are strict, so a reading equal to a limit gives 0.
    if (m_Status.m_fMeasured > 0) {
        m_Status.m_nAlarmState = m_Status.m_fMeasured > m_Status.m_fUpperLimit   ? 2
                                 : m_Status.m_fMeasured < m_Status.m_fLowerLimit ? 1
                                                                                 : 0;
    }
    return &m_Status;
}

bool CCorrinControllerInterface::SetTemperature(float upper, float lower, float setPoint) {
    const int setPointTenths = Tenths(setPoint);
    const bool heaterOn = setPointTenths != 0;
    const int upperTenths = heaterOn ? Tenths(upper) : kOffUpperTenths;
    const int lowerTenths = heaterOn ? Tenths(lower) : kOffLowerTenths;
    // A failed send ends the chain, but the limits sent before it are not taken back.
    return sendBuffer(tolk::Format("%s%dE", "PA,X,Z1O", upperTenths)) &&
           sendBuffer(tolk::Format("%s%dE", "PA,X,Z1U", lowerTenths)) &&
           sendBuffer(tolk::Format("%s%dE", "PA,X,Z1S", setPointTenths));
}

bool CCorrinControllerInterface::SetMethod(CCorrinMethod& method) {
    // The zero set point alone means off; the zero limits are replaced on the way.
    if (method.m_bEnabled == 0) return SetTemperature(0, 0, 0);
    return SetTemperature(method.m_fUpperLimit, method.m_fLowerLimit, method.m_fSetPoint);
}

bool CCorrinControllerInterface::ClearMethod(CCorrinMethod& method) {
    return method.Clear();
}

const char* CCorrinControllerInterface::GetAlarm() const {
    switch (m_Status.m_nAlarmState) {
        case 0:
            return "No alarm";
        case 1:
            return "Temperature under limit";
        case 2:
            return "Temperature over limit";
        default:
            return nullptr;
    }
}
