// A Fennick pump's module of the method document (FennickParameters) as the
// separation method that the Pexin server takes (PumpLuskInstrumentMethod),
// and back.
//
// Taking a module: the pressure limits, the four initial outputs (on for
// any value but 0, so also for a text without a choice), the gradient rows
// (the first at time 0 with curve 1; composition A is what B leaves; flows
// held at the pump head, flow x 100 / head size, a head size other than 50
// or 225 taken as 100) with the first row's flow and composition as the
// method's, and, when RunEvents is set, the event rows (MethodEventRows.h).
// The run time (1.0) and the trigger (contact closure) stay at their
// defaults: the adapter sets them before a download. Writing back: the
// limits as whole numbers, the outputs, the gradient with its flows as held,
// RunEvents set when there are event rows, and the event rows.
//
// Ownership: the object owns its gradient and event arrays (COM task
// memory) and the copy that MemAlloc hands out, which points at those
// arrays; MemFree frees the copy alone. The server copies what it keeps, so
// the copy is freed right after it was handed over. Not copyable.
#pragma once

#include "PexinProtocol/IPumpLuskControlServer.h"

class FennickParameters;
class HStream;

class CFennickTransmittedMethod {
public:
    static constexpr int kDefaultHeadSize = 100;

    // The record without arrays and without a copy.
    CFennickTransmittedMethod();
    // Frees the copy and both arrays.
    ~CFennickTransmittedMethod();
    CFennickTransmittedMethod(const CFennickTransmittedMethod&) = delete;
    CFennickTransmittedMethod& operator=(const CFennickTransmittedMethod&) = delete;

    const CFennickTransmittedMethod& operator=(FennickParameters& module);
    void operator^=(FennickParameters& module) const;
    // Takes 50, 100 or 225 (any other size is ignored); a new size rescales
    // the held flows, flow x old size / new size.
    void SetHeadSize(int size);
    // A copy of the record in COM task memory, sharing this object's arrays;
    // a copy handed out before is freed first. Null when memory ran out.
    PumpLuskInstrumentMethod* MemAlloc();
    // Frees the copy (not the arrays).
    void MemFree();
    // Does nothing: the method goes to the server as a record.
    void EncodeDecode(HStream& stream);

    PumpLuskInstrumentMethod m_Method{};
    int m_nHeadSize = kDefaultHeadSize;

private:
    // Frees both arrays and sets the record's defaults.
    void SetDefaults();

    PumpLuskInstrumentMethod* m_pCopy = nullptr;
};
