/*
 * Opens the shared block of valve states and copies its two words into the status document.
 */
#include "TolkInstr/server/ValveStateArea.h"

#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstr/status/ZolanStatusDocument.h"

namespace {

constexpr const char* kValveStateName = "HalvorTresselValveStates";
constexpr uint32_t kWords = 2;

}  // namespace

std::unique_ptr<CSharedMemory> OpenValveStateArea() {
    auto area = std::make_unique<CSharedMemory>();
    if (!area->Create(kWords * sizeof(int32_t), kValveStateName)) {
        DiagnosticLog(DiagError, "Tressel", "Error allocating shared memory for Tressel status");
        return nullptr;
    }
    // A later opener must not write, or it would overwrite states already reported in the block.
    if (area->MeFirst()) {
        const int32_t closed[kWords] = {1, 1};
        const bool locked = area->Lock();
        area->Write(closed, sizeof closed);
        if (locked) area->Unlock();
    }
    return area;
}

void CopyValveStates(CSharedMemory& area, CZolanStatusDocument& document) {
    int32_t words[kWords] = {};
    uint32_t done = 0;
    // A failed or short read (fewer than 8 bytes) returns before either assignment, so the
    // document never mixes a new word with an old one.
    if (!area.IsCreated() || !area.Read(words, sizeof words, &done) || done != sizeof words) return;
    document.m_rightValve = words[0];
    document.m_leftValve = words[1];
}
