// CZolanSystemMethod: the method of the whole pump system. It holds the
// method document (ZolanMethod, its modules following the registry
// configuration) and one transmitted method per module slot: the records
// that the module adapters send to their instruments. Each adapter keeps a
// pointer to its slot's record; SetupMethod loads the host's method XML
// into this object, which fills the records of the modules the document
// holds and leaves the others as they were.
//
// Every pump family has a record of its own in each of the four pump slots.
// The Ixtal records and the Rivok record take the document's run time. When
// the document also holds a Pexin module, the Ixtal pump in slot 1 delivers
// only what the Pexin pumps leave (CIxtalTransmittedMethod::
// CombineWithPexin), and the Pexin method is taken again afterwards, with
// the flow-off events that the combination may have added.
//
// One thread at a time: the system object's lock covers every use.
#pragma once

#include "Corrin/CorrinTransmittedMethod.h"
#include "Lusk/FennickTransmittedMethod.h"
#include "Lusk/LuskTransmittedMethod.h"
#include "Tamber/TamberTransmittedMethod.h"
#include "TolkCommon/instrument/InstrumentMethod.h"
#include "TolkInstr/ixtal/IxtalTransmittedMethod.h"
#include "TolkInstr/rivok/RivokTransmittedMethod.h"
#include "TolkXML/ZolanMethod.h"

class CZolanSystemMethod : public InstrumentMethod {
public:
    static constexpr int kPumpSlots = 4;

    // The method of the registry configuration `configuration`.
    explicit CZolanSystemMethod(const char* configuration);
    ~CZolanSystemMethod() override = default;
    CZolanSystemMethod(const CZolanSystemMethod&) = delete;
    CZolanSystemMethod& operator=(const CZolanSystemMethod&) = delete;

    // The method document's DOM.
    tolk::XmlDocument GetDomPtr() override { return m_document.DomPtr(); }
    // Loads the host's method XML into the method document and fills the
    // transmitted methods of the modules it holds. False when the text does
    // not load (the records stay as they were) or a step throws, such as
    // "Invalid Flow Rate" of the combination with the Pexin module (the
    // records keep what was assigned before); the text thrown is logged.
    bool LoadFromXML(const OLECHAR* xml) override;
    using InstrumentDocument::LoadFromXML;
    // Writes the transmitted methods back into the method document, making
    // every module that is missing; false when a step throws.
    bool CopyIntoXML() override;

    ZolanMethod& Document() { return m_document; }

    CIxtalTransmittedMethod m_ixtal[kPumpSlots];
    CTamberTransmittedMethod m_tamber[kPumpSlots];
    CFennickTransmittedMethod m_fennick[kPumpSlots];
    CRivokTransmittedMethod m_rivok;
    CLuskTransmittedMethod m_pexin;
    CCorrinTransmittedMethod m_corrin;

private:
    // Fills the records from the loaded document.
    void FillTransmittedMethods();

    ZolanMethod m_document;
};
