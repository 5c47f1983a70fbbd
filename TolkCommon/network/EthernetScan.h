// The Ethernet instruments that the instrument-scan service finds on the
// network, read from its answer:
//
//   <HalvorInstruments>
//     <Instrument>            (any node; each child of the root is one instrument)
//       <Name/> <ShortName/> <ID/> <Address/> <SerialNumber/> <Version/>
//     </Instrument>
//   </HalvorInstruments>
//
// Each field is the text of the child element of that name; a missing one
// leaves it empty. The remote library reads the same answer.
//
// The service's interface is kept in the process's global interface table,
// so that the object may be used from another thread after the first call;
// it stays registered when the object goes. One object is used by one
// thread at a time.
#pragma once

#include <string>
#include <vector>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "TolkCommon/network/InstrumentScanService.h"

struct EthernetInstrument {
    std::string m_strName;          // "Name"
    std::string m_strShortName;     // "ShortName": the instrument type
    std::string m_strID;            // "ID"
    std::string m_strAddress;       // "Address": the network address
    std::string m_strSerialNumber;  // "SerialNumber"
    std::string m_strVersion;       // "Version"
};

class EthernetScan {
public:
    // Lists only the instruments whose short name equals `shortName` (with
    // case); every instrument when it is null or empty.
    explicit EthernetScan(const char* shortName = nullptr);
    EthernetScan(const EthernetScan&) = delete;
    EthernetScan& operator=(const EthernetScan&) = delete;

    // Asks the service and appends the instruments of its answer to the
    // list (a second scan lists them again). False when the service cannot
    // be had or gave no answer; an answer that is not XML or lacks
    // "HalvorInstruments" adds nothing, is logged, and still gives true.
    bool Scan();
    // Whether the service was reached once.
    bool IsInitialized() const { return m_dwCookie != 0; }

    // Until the service was reached, these scan first.
    int Count();
    // The instrument at `index` in list order; null when there is none.
    const EthernetInstrument* GetByIndex(int index);
    // Its identifier; empty when there is none.
    std::string GetID(int index);

    // The last answer as text (empty when none).
    operator const std::string&();
    // The last answer itself (null before the first answer); still owned here.
    operator BSTR() const { return m_bstrResult.m_str; }

private:
    CComPtr<IInstrumentScanService> GetInterfacePtr();
    void ParseXml();
    void ScanUnlessInitialized();

    DWORD m_dwCookie = 0;  // the global interface table's cookie of the service
    CComBSTR m_bstrResult;
    std::string m_strResult;
    std::string m_strFilter;
    std::vector<EthernetInstrument> m_instruments;
};
