// The Tamber module of the method document (TamberParameters) as the
// controller's method, and back. Taking a module: its limits, temperature,
// sparging, initial outputs and analog output, its gradient rows (the first
// at time 0 with curve 1, rows after the fifteenth refused) and, when
// RunEvents is set, its event rows (at most fifteen; the event's value is the
// type, Parameter1's the action, no parameter). Writing back: the values
// (limits and temperatures as whole numbers), the gradient and event tables
// replaced by the method's rows, and RunEvents set.
#pragma once

#include "Tamber/TamberRecords.h"

class HStream;
class TamberParameters;

class CTamberTransmittedMethod {
public:
    const CTamberTransmittedMethod& operator=(TamberParameters& module);
    void operator^=(TamberParameters& module) const;
    // Does nothing: the method goes to the controller as commands.
    void EncodeDecode(HStream& stream);

    CTamberMethod m_Method;
};
