// The Pexin module of the method document (PexinParameters) as the method
// the front end downloads (Pexin_Method), and back. Taking a module: the
// initial flows of pumps A, B and C, their pressure limits, their flow
// contributions, the initial outputs (a text without a choice gives 255,
// unchanged) and, when RunEvents is set, the event rows in order, of which
// the module takes fifteen and refuses the rest. Writing back: the same
// values (the limits as whole numbers) and the event table replaced by the
// method's rows. Event rows are read and written as MethodEventRows.h says:
// a flow event's flow comes from Parameter1 when it is a number and goes
// back into Parameter1 and Parameter2.
#pragma once

#include "Lusk/PexinRecords.h"

class HStream;
class PexinParameters;

class CLuskTransmittedMethod {
public:
    // The method's defaults.
    CLuskTransmittedMethod() = default;

    const CLuskTransmittedMethod& operator=(PexinParameters& module);
    void operator^=(PexinParameters& module) const;
    // Does nothing: the method goes to the module through the front end.
    void EncodeDecode(HStream& stream);

    Pexin_Method m_Method;
};
