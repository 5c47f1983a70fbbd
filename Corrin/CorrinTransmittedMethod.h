// The Corrin module of the method document (CorrinParameters) as the
// heater's method, and back: enabled, set point, lower and upper limit.
#pragma once

#include "Corrin/CorrinRecords.h"

class CorrinParameters;
class HStream;

class CCorrinTransmittedMethod {
public:
    const CCorrinTransmittedMethod& operator=(CorrinParameters& module);
    void operator^=(CorrinParameters& module) const;
    // Does nothing: the method goes to the heater as commands.
    void EncodeDecode(HStream& stream);

    CCorrinMethod m_Method;
};
