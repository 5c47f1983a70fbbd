// CIxtalTransmittedMethod: the method of one Ixtal pump as it goes to the
// pump, the payload of the load-method request (code 22). Its members are
// the payload's fields in payload order (little-endian; a text is a u16 byte
// count and its bytes):
//
//   run time (f32, min) 0            initial switch 1 to 4 (u8 each) 4
//   flow source A, B (u8 each) 1     vent valve (u8) 4
//   solvent name A, B (text) "A" "B" analog output 1, 2 (u8 each) 2
//   low pressure limit (f32) 0       run events (u8, 0 or 1) 1
//   high pressure limit (f32) 6000   gradient table (IxtalTables.h): one row
//   seal wash period (f32, min) 1.0    {0 min, 1.0 mL/min, 0 %B, curve 1}
//                                    event table: no rows
//
// It is filled from the Ixtal module of the method document (operator=) and
// written back into one (operator^=); the system method sets its run time.
// CombineWithPexin fills it for the first pump of a system that also runs a
// Pexin module: the Ixtal pump then delivers only what the Pexin pumps do
// not, and the Pexin pumps are stopped after the last gradient row.
//
// Solvent names are cut to 32 bytes at a UTF-8 character boundary.
// A copy holds tables of its own.
#pragma once

#include <cstdint>

#include "TolkInstr/ixtal/IxtalTables.h"

class HStream;
class IxtalParameters;
class PexinParameters;

class CIxtalTransmittedMethod {
public:
    static constexpr int kSolventNameBytes = 32;

    CIxtalTransmittedMethod();
    virtual ~CIxtalTransmittedMethod() = default;
    CIxtalTransmittedMethod(const CIxtalTransmittedMethod&) = default;
    CIxtalTransmittedMethod& operator=(const CIxtalTransmittedMethod&) = default;

    // Encodes the payload into the stream. Whatever fails on the way is
    // swallowed: the packet then holds what was encoded before.
    virtual void EncodeDecode(HStream& stream);

    // Takes the module's settings and tables (the run time is left alone):
    // pressure limits as whole numbers, switch, vent and analog choices by
    // value, each table resized to the document table's row limit and
    // refilled; a curve of 0 or above 11 becomes 6.
    const CIxtalTransmittedMethod& operator=(IxtalParameters& module);
    // Writes the settings back (pressure limits truncated) and replaces the
    // module's gradient and event rows by the method's.
    void operator^=(IxtalParameters& module) const;

    // Rebuilds the gradient from the module's rows (after operator=), so
    // that each row's flow and composition B are what is left after the
    // flows of the Pexin pumps that contribute to "%A" or "%B". When the
    // last row stops the flow (below 0.005 mL/min), the Pexin module gets a
    // flow-off event for each of its enabled pumps at that row's time (+0.01
    // min per pump) and its run events are switched on (an event table that
    // was off is emptied first). Throws the texts "Invalid Flow Rate" (the
    // Pexin pumps deliver more than a row's flow), "Illegal Gradient
    // Composition" (the composition left is outside -0.05 to 100.05 %B) and
    // "Event table too long to add events" (fewer than 3 free rows); the
    // gradient then holds the rows made before. The pumps' registry values
    // are those of the system configuration "Vordel_1".
    void CombineWithPexin(IxtalParameters& module, PexinParameters& pexin);

    float m_runTime = 0;
    uint8_t m_flowSourceA = 1;
    uint8_t m_flowSourceB = 1;
    char m_solventNameA[kSolventNameBytes + 1] = "A";
    char m_solventNameB[kSolventNameBytes + 1] = "B";
    float m_lowPressureLimit = 0;
    float m_highPressureLimit = 6000.0f;
    float m_sealWashPeriod = 1.0f;
    uint8_t m_initialSwitch[4] = {4, 4, 4, 4};
    uint8_t m_ventValve = 4;
    uint8_t m_analog1 = 2;
    uint8_t m_analog2 = 2;
    uint8_t m_runEvents = 1;
    IxtalGradientTable m_gradient;
    IxtalEventTable m_events;
};
