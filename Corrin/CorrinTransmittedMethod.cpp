/*
 * Converts between the method document's Corrin module and the heater's method, field by field,
 * one operator for each direction.
 */
#include "Corrin/CorrinTransmittedMethod.h"

#include "TolkXML/ModuleParameters.h"

const CCorrinTransmittedMethod& CCorrinTransmittedMethod::operator=(CorrinParameters& module) {
    m_Method.Clear();
    m_Method.m_bEnabled = static_cast<int>(module.Enable);
    m_Method.m_fSetPoint = static_cast<float>(module.Temperature);
    m_Method.m_fLowerLimit = static_cast<float>(module.LowTemperatureLimit);
    m_Method.m_fUpperLimit = static_cast<float>(module.HighTemperatureLimit);
    return *this;
}

// This operator changes its argument and not this object: the held method is written out into the
// module.
void CCorrinTransmittedMethod::operator^=(CorrinParameters& module) const {
    module.Enable = m_Method.m_bEnabled;
    module.Temperature = m_Method.m_fSetPoint;
    module.LowTemperatureLimit = m_Method.m_fLowerLimit;
    module.HighTemperatureLimit = m_Method.m_fUpperLimit;
}

void CCorrinTransmittedMethod::EncodeDecode(HStream& /*stream*/) {}
