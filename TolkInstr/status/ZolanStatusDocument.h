// CZolanStatusDocument: the status of the whole pump system as the status-
// detail file and the host's GetStatusDetail carry it. It keeps one status
// record per module slot, which the module adapters fill during the status
// walk, and the status-detail document (ZolanXmlStatusDetail), into which
// CopyIntoXML writes the records by module name and from which LoadFromXML
// reads them back (to merge the file that several pump instances share).
//
// Records and module names: four pump slots for each pump family, never
// shared ("Vordel%d", "Tamber-%d", "Fennick-%d" with 1 to 4); the Rivok
// organizer ("Rivok"); the Pexin module's three pumps ("Pexin"; its error
// flag and switches are loaded, never written); the Brannock sample
// manager's valves ("Brannock",
// which the COM object copies from shared memory); the Corrin heater
// ("Corrin"). A module that the status-detail document lacks is skipped in
// both directions and its present flag cleared.
//
// The system-level elements are written from the pump in slot 1 by each
// family in turn (Ixtal, Tamber, Fennick): the last family with a module in
// slot 1 wins. Its "Flow" adds the flow of the Pexin pumps that contribute
// to the system's (PexinXmlStatusDetail::IsContributor for "Vordel_1").
//
// Pump index: -1 (one system, every present pump module written) or 0
// (single-pump mode: only slot 1). Display names ("Name") come from the
// registry configuration of "Vordel_<pump index + 1>" ("Vordel_1" for -1);
// "Error" when the slot names no configuration.
//
// Units: SetPressureUnits gives the pressures of "Vordel1", "Vordel2" and
// the Pexin pumps the user's pressure factor (written as pressure x factor, read back
// divided by it); SetFennickHeadSize scales a Fennick pump's flow back by
// its head size. Numbers written into whole-number elements are truncated
// toward zero.
//
// One thread at a time: the COM object's lock covers every use.
#pragma once

#include <string>

#include "Corrin/CorrinRecords.h"
#include "Lusk/PexinRecords.h"
#include "Tamber/TamberRecords.h"
#include "TolkCommon/instrument/InstrumentDocument.h"
#include "TolkInstr/rivok/RivokStatus.h"
#include "TolkInstr/status/StatusEntries.h"
#include "TolkXML/ZolanXmlStatusDetail.h"

// What the record of a module not read since Identify holds, in values the
// status schema accepts, so that no reader takes it for a healthy module:
// the Tamber "Pump Fault" status type, the Corrin "Under Limit" alarm state
// (not known to be at its temperature), the Pexin error state.
inline constexpr int kTamberNotRead = 4;
inline constexpr int kCorrinNotRead = 1;
inline constexpr int kPexinErrorState = 3;

class CZolanStatusDocument : public InstrumentDocument {
public:
    static constexpr int kPumpSlots = 4;

    // The document of the registry configuration `configuration`.
    explicit CZolanStatusDocument(const char* configuration);
    ~CZolanStatusDocument() override = default;

    // The status-detail document's DOM.
    tolk::XmlDocument GetDomPtr() override { return m_detail.DomPtr(); }
    // Loads a status text into the status-detail document and reads every
    // module it holds into its record. False, and the records as they were,
    // when the text does not load; false, with the records partly filled,
    // when a step throws.
    bool LoadFromXML(const OLECHAR* xml) override;
    using InstrumentDocument::LoadFromXML;
    // Writes the records into the status-detail document; false when a step
    // throws.
    bool CopyIntoXML() override;

    // -1 or 0 (see above); the configuration name is not used.
    void SetPumpIndex(const char* configuration, int pumpIndex);
    int PumpIndex() const { return m_pumpIndex; }
    // The flow of the Fennick pump in slot `slot` (0 to 3) is written as
    // flow x head size / 100 (the system-level flow too, for slot 0 or in
    // single-pump mode). A head size of 0 or less changes nothing.
    void SetFennickHeadSize(int slot, int headSize);
    // The pressures of "Vordel1", "Vordel2" and the Pexin pumps are written
    // as pressure x factor.
    void SetPressureUnits(float factor);

    ZolanXmlStatusDetail& Detail() { return m_detail; }

    bool m_ixtalPresent[kPumpSlots] = {};
    IxtalStatusEntry m_ixtal[kPumpSlots];
    bool m_tamberPresent[kPumpSlots] = {};
    CTamberStatus m_tamber[kPumpSlots];
    bool m_fennickPresent[kPumpSlots] = {};
    FennickStatusEntry m_fennick[kPumpSlots];
    bool m_rivokPresent = false;
    CRivokStatus m_rivok;
    bool m_pexinPresent = false;
    Pexin_Status m_pexin;
    bool m_brannockPresent = false;
    int32_t m_rightValve = 0;
    int32_t m_leftValve = 0;
    bool m_corrinPresent = false;
    CCorrinStatus m_corrin;
    // The elapsed run time of the Fennick pump in slot 1, minutes.
    float m_firstFennickRunTime = 0;

private:
    // The system-level values that the pump in slot 1 gives.
    struct SystemLevel;

    bool Muxed() const { return m_pumpIndex == 0; }
    // The pump slots a copy visits: slot 1 only in single-pump mode.
    int CopiedSlots() const { return Muxed() ? 1 : kPumpSlots; }
    void WriteSystemLevel(const SystemLevel& level);

    // Returns the flow of the Pexin pumps that contribute to the system's.
    float CopyPexin();
    void CopyIxtal(float contributorFlow);
    void CopyTamber(float contributorFlow);
    void CopyFennick(float contributorFlow);
    void CopyRivok();
    void CopyBrannockAndCorrin();

    void LoadIxtal();
    void LoadTamber();
    void LoadFennick();
    void LoadRivok();
    void LoadPexin();
    void LoadBrannockAndCorrin();

    ZolanXmlStatusDetail m_detail;
    int m_pumpIndex = -1;
};
