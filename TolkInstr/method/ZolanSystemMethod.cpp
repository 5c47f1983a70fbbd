/*
 * Moves method parameters between the XML document and the records of the modules: plain
 * assignment on the way in, the records' ^= operator on the way out. LoadFromXML fills the records
 * only after the document has loaded and been adapted to the registry; both directions turn
 * exceptions into false.
 */
#include "TolkInstr/method/ZolanSystemMethod.h"

#include <exception>

#include "Platform/com/CComBSTR.h"
#include "TolkCommon/services/DiagnosticLog.h"

CZolanSystemMethod::CZolanSystemMethod(const char* configuration)
    : m_document(configuration, nullptr) {}

bool CZolanSystemMethod::LoadFromXML(const OLECHAR* xml) {
    try {
        CComBSTR text(xml);
        // A text that does not load leaves the document without a DOM: the
        // modules would read unset values.
        if (!m_document.Initialize(static_cast<BSTR>(text))) return false;
        m_document.AdaptToRegistry(nullptr);
        FillTransmittedMethods();
        return true;
    } catch (const std::exception& error) {
        DiagnosticLog(DiagError, "Exception", "LoadFromXML: %s", error.what());
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "LoadFromXML: Unhandled exception");
    }
    return false;
}

void CZolanSystemMethod::FillTransmittedMethods() {
    const float runTime = m_document.RunTime;
    SetRunTime(runTime);
    // Asked with false, a module may come back null, and its record then keeps its earlier
    // content.
    PexinParameters* pexin = m_document.GetPexinModule(false);
    if (pexin) m_pexin = *pexin;
    for (int slot = 0; slot < kPumpSlots; ++slot) {
        // Set even when the slot has no Ixtal module, because CopyIntoXML takes the document's run
        // time from record 0.
        m_ixtal[slot].m_runTime = runTime;
        IxtalParameters* ixtal = m_document.GetIxtalModule(slot, false);
        if (ixtal) {
            m_ixtal[slot] = *ixtal;
            // The record is assigned first, since the combination works on it. If it throws, slot
            // 0's Tamber and Fennick records, the later slots, Rivok and Corrin are not filled.
            if (slot == 0 && pexin) {
                m_ixtal[slot].CombineWithPexin(*ixtal, *pexin);
                m_pexin = *pexin;
            }
        }
        if (TamberParameters* tamber = m_document.GetTamberModule(slot, false)) {
            m_tamber[slot] = *tamber;
        }
        if (FennickParameters* fennick = m_document.GetFennickModule(slot, false)) {
            m_fennick[slot] = *fennick;
        }
    }
    m_rivok.m_runTime = runTime;
    if (RivokParameters* rivok = m_document.GetRivokModule(false)) m_rivok = *rivok;
    if (CorrinParameters* corrin = m_document.GetCorrinModule(false)) m_corrin = *corrin;
}

bool CZolanSystemMethod::CopyIntoXML() {
    try {
        m_document.RunTime = m_ixtal[0].m_runTime;
        for (int slot = 0; slot < kPumpSlots; ++slot) {
            // Asked with true, the document makes a missing module, so the result is dereferenced
            // directly.
            m_ixtal[slot] ^= *m_document.GetIxtalModule(slot, true);
            m_tamber[slot] ^= *m_document.GetTamberModule(slot, true);
            m_fennick[slot] ^= *m_document.GetFennickModule(slot, true);
        }
        m_rivok ^= *m_document.GetRivokModule(true);
        m_pexin ^= *m_document.GetPexinModule(true);
        m_corrin ^= *m_document.GetCorrinModule(true);
        return true;
    } catch (...) {
        // Modules written before the throw keep their new values in the document.
        return false;
    }
}
