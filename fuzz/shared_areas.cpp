// The shared memory blocks that other processes (and, for the valve states,
// a component outside the suite) write and the pump-system object reads:
// the status area's flags and instance count (CVordelInstrStatusArea) and
// the Brannock valve states (CopyValveStates) into the status document,
// which is written and must load again.
//
// Input: 8 bytes of the status area, 8 bytes of the valve-state block
// (short inputs leave the rest zero).
#include <cstring>

#include "TolkInstr/server/ValveStateArea.h"
#include "TolkInstr/server/VordelInstrStatusArea.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "fuzz/ZolanSystem.h"

namespace {

using tolk::fuzz::Check;

// A status of the system-level elements; the load adds the configuration's
// modules.
const char kStatus[] =
    "<ZolanStatusDetail version=\"1\"><State>Idle</State><Flow>0.00</Flow>"
    "<FlowUnits>mL/min</FlowUnits><CompositionA>0.0</CompositionA>"
    "<CompositionB>0.0</CompositionB><CompositionC>0.0</CompositionC>"
    "<CompositionD>0.0</CompositionD><RunTime>0.00</RunTime><Pressure>0</Pressure>"
    "<FlowSourceA>1</FlowSourceA><FlowSourceB>1</FlowSourceB>"
    "<VentState>System</VentState></ZolanStatusDetail>";

uint32_t LittleEndianWord(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::UseZolanSystem();
    uint8_t status[CVordelInstrStatusArea::kSize] = {};
    int32_t valves[2] = {};
    std::memcpy(status, data, std::min(size, sizeof status));
    if (size > sizeof status)
        std::memcpy(valves, data + sizeof status, std::min(size - sizeof status, sizeof valves));

    // The status area as another process left it.
    CVordelInstrStatusArea area;
    area.Open(tolk::fuzz::kSystemConfiguration);
    Check(area.IsCreated(), "the status area is made");
    Check(area.Lock(false), "the status area's lock is taken");
    area.Write(status, sizeof status);
    area.Unlock(false);
    Check(area.IsResetComms(tolk::fuzz::kSystemConfiguration) == (status[0] != 0),
          "the reset flag is read as it is");
    Check(area.IsSuspended(tolk::fuzz::kSystemConfiguration) == (status[1] != 0),
          "the suspended flag is read as it is");
    Check(area.AddInstance(tolk::fuzz::kSystemConfiguration) == LittleEndianWord(status + 4) + 1,
          "the instance count goes up by one");

    // The valve states as the outside component left them.
    const std::unique_ptr<CSharedMemory> block = OpenValveStateArea();
    Check(block != nullptr, "the valve-state block is made");
    block->Write(valves, sizeof valves);
    CZolanStatusDocument document(tolk::fuzz::kSystemConfiguration);
    Check(document.LoadFromXML(CComBSTR(kStatus).m_str), "the status loads");
    CopyValveStates(*block, document);
    Check(document.m_rightValve == valves[0] && document.m_leftValve == valves[1],
          "the valve states are read as they are");
    Check(document.CopyIntoXML(), "the status is copied into its document");
    tolk::fuzz::GeneratedText(document);
    return 0;
}
