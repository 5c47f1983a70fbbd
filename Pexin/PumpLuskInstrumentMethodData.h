// The separation method that a Pexin server object keeps: a
// PumpLuskInstrumentMethod whose gradient and event arrays are its own heap
// copies. Copying copies the arrays; a record taken from a client is copied
// the same way, its arrays staying the client's. A negative line count or a
// missing array carries no lines.
#pragma once

#include "PexinProtocol/IPumpLuskControlServer.h"

class PumpLuskInstrumentMethodData : public PumpLuskInstrumentMethod {
public:
    // runTimeMinutes 1.0, limits 5000 and 0 psi, trigger PumpLuskGET, flow 0
    // at 100 % A, every switch and output off, no lines.
    PumpLuskInstrumentMethodData();
    PumpLuskInstrumentMethodData(const PumpLuskInstrumentMethodData& other);
    explicit PumpLuskInstrumentMethodData(const PumpLuskInstrumentMethod& record);
    PumpLuskInstrumentMethodData& operator=(const PumpLuskInstrumentMethodData& other);
    PumpLuskInstrumentMethodData& operator=(const PumpLuskInstrumentMethod& record);
    ~PumpLuskInstrumentMethodData();

    // A new record in task memory with task-memory copies of both arrays;
    // the caller frees it with DestroyComObject. Null when memory is short.
    PumpLuskInstrumentMethod* MakeComObject() const;
    // Frees a record of MakeComObject with its arrays; null is allowed.
    static void DestroyComObject(PumpLuskInstrumentMethod* record);

private:
    void CopyFrom(const PumpLuskInstrumentMethod& record);
};
