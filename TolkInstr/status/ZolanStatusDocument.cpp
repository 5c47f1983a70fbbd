/*
 * Sets up the status-detail document and passes scale factors to its values; a module the lookup
 * does not find is skipped without an error.
 */
#include "TolkInstr/status/ZolanStatusDocument.h"

#include "Platform/text/Format.h"

CZolanStatusDocument::CZolanStatusDocument(const char* configuration)
    : m_detail(configuration, nullptr) {}

void CZolanStatusDocument::SetPumpIndex(const char* /*configuration*/, int pumpIndex) {
    m_pumpIndex = pumpIndex;
}

void CZolanStatusDocument::SetFennickHeadSize(int slot, int headSize) {
    if (headSize <= 0) return;
    // The guard above keeps zero out of this division: a head size of 50 gives the factor 2, and
    // 100 gives 1.
    const float factor = 100.0f / static_cast<float>(headSize);
    // The pump index is read at this moment, so single-pump mode must be set before this call to
    // count here.
    if (Muxed() || slot == 0) m_detail.Flow.Localize(factor);
    const std::string name = tolk::Format("Fennick-%d", slot + 1);
    if (FennickXmlStatusDetail* module = m_detail.GetFennickModule(name.c_str(), false)) {
        module->Flow.Localize(factor);
    }
}

void CZolanStatusDocument::SetPressureUnits(float factor) {
    for (const char* name : {"Vordel1", "Vordel2"}) {
        if (IxtalXmlStatusDetail* module = m_detail.GetIxtalModule(name, false)) {
            module->Pressure.Localize(factor);
        }
    }
    if (PexinXmlStatusDetail* pexin = m_detail.GetPexinModule("Pexin", false)) {
        for (HalvorXmlInt& pressure : pexin->Pressure) pressure.Localize(factor);
    }
}
