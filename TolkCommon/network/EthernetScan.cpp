/*
 * Asks a COM service for the instruments on the network and keeps those that pass a short-name
 * filter in a growing list. Scan fetches the service pointer, stores the raw XML answer in
 * m_bstrResult and hands it to ParseXml, which appends to m_instruments. The list accessors start
 * a scan themselves while m_dwCookie is still zero. The two conversion operators only show the
 * last answer and never start a scan.
 */
#include "TolkCommon/network/EthernetScan.h"

#include <exception>

#include "Platform/com/ClassObjects.h"
#include "Platform/com/GlobalInterfaceTable.h"
#include "Platform/xml/XmlDom.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

const char kLogCategory[] = "EthernetScan";

EthernetInstrument ReadInstrument(const tolk::XmlNode& node) {
    EthernetInstrument instrument;
    // Each row binds an element name to a member of the local instrument, so assigning through the
    // reference fills the record directly.
    struct {
        const char* element;
        std::string& field;
    } fields[] = {
        {"Name", instrument.m_strName},
        {"ShortName", instrument.m_strShortName},
        {"ID", instrument.m_strID},
        {"Address", instrument.m_strAddress},
        {"SerialNumber", instrument.m_strSerialNumber},
        {"Version", instrument.m_strVersion},
    };
    for (auto& field : fields) {
        if (tolk::XmlNode element = node.SelectSingleNode(field.element))
            field.field = element.Text();
    }
    return instrument;
}

}  // namespace

EthernetScan::EthernetScan(const char* shortName) : m_strFilter(shortName ? shortName : "") {}

bool EthernetScan::Scan() {
    try {
        // Emptied first, so that a scan that fails leaves no earlier answer for the conversion
        // operators. The list itself is kept.
        m_bstrResult.Empty();
        CComPtr<IInstrumentScanService> service = GetInterfacePtr();
        if (!service) return false;
        service->Scan(&m_bstrResult);  // the answer tells; its status does not
        if (!m_bstrResult) return false;
        ParseXml();
        return true;
    } catch (const std::exception& e) {
        DiagnosticLog(DiagError, "Exception", "Exception in Scan (%s)", e.what());
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception in Scan");
    }
    return false;
}

int EthernetScan::Count() {
    ScanUnlessInitialized();
    return static_cast<int>(m_instruments.size());
}

const EthernetInstrument* EthernetScan::GetByIndex(int index) {
    ScanUnlessInitialized();
    if (index < 0 || static_cast<size_t>(index) >= m_instruments.size()) return nullptr;
    // Points into the vector: a later Scan that appends may move the elements, so the pointer must
    // not be kept across one.
    return &m_instruments[static_cast<size_t>(index)];
}

std::string EthernetScan::GetID(int index) {
    const EthernetInstrument* instrument = GetByIndex(index);
    return instrument ? instrument->m_strID : std::string();
}

EthernetScan::operator const std::string&() {
    // Rebuilt on each call into a member, because the operator returns a reference. The next call
    // overwrites the text seen through an earlier one.
    m_strResult = m_bstrResult.ToUtf8();
    return m_strResult;
}

void EthernetScan::ScanUnlessInitialized() {
    // The cookie decides, not the list: once the service is registered, an empty list stays empty
    // until Scan is called directly.
    if (!IsInitialized()) Scan();
}

// The service from the global interface table; created and registered
// there on the first call. Null when it cannot be had.
CComPtr<IInstrumentScanService> EthernetScan::GetInterfacePtr() {
    CComPtr<IGlobalInterfaceTable> table;
    CComPtr<IInstrumentScanService> service;
    if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&table))))
        return service;
    // A non-zero cookie means the service is already registered; the table then hands out a
    // pointer that is valid in the calling thread's apartment.
    if (m_dwCookie) {
        table->GetInterfaceFromGlobal(m_dwCookie, IID_IInstrumentScanService,
                                      reinterpret_cast<void**>(&service));
    } else if (SUCCEEDED(CoCreateInstance(CLSID_InstrumentScanService, nullptr, CLSCTX_ALL,
                                          IID_IInstrumentScanService,
                                          reinterpret_cast<void**>(&service)))) {
        table->RegisterInterfaceInGlobal(service, IID_IInstrumentScanService, &m_dwCookie);
    }
    return service;
}

void EthernetScan::ParseXml() {
    tolk::XmlDocument document = tolk::XmlDocument::Create();
    if (!document.LoadXml(m_bstrResult.View())) {
        DiagnosticLog(DiagError, kLogCategory, "Scan answer is not XML (line %d: %s)",
                      document.ParseError().line, document.ParseError().reason.c_str());
        return;
    }
    tolk::XmlNode root = document.SelectSingleNode("HalvorInstruments");
    if (!root) {
        DiagnosticLog(DiagError, kLogCategory, "Scan answer has no HalvorInstruments element");
        return;
    }
    for (const tolk::XmlNode& node : root.Children()) {
        EthernetInstrument instrument = ReadInstrument(node);
        // The filter compares the whole short name, so "AB" does not admit "AB2". An instrument
        // without a ShortName element passes only when the filter is empty.
        if (m_strFilter.empty() || instrument.m_strShortName == m_strFilter)
            m_instruments.push_back(std::move(instrument));
    }
}
