// The instrument-scan service: a COM component outside the suite that finds
// the maker's instruments on the network and answers them as XML
// (see EthernetScan.h). When it is not installed, it cannot be created and
// a scan finds nothing.
#pragma once

#include "Platform/com/Bstr.h"
#include "Platform/com/Unknown.h"

struct IInstrumentScanService : IUnknown {
    // Scans the network and sets *result to a new BSTR with the answer (the
    // caller frees it); *result may stay null when the service has none.
    virtual HRESULT Scan(BSTR* result) = 0;
};

inline constexpr IID IID_IInstrumentScanService = {
    0x4D1B6E52, 0x83A0, 0x4C7F, {0x9E, 0x21, 0x5B, 0x0C, 0x77, 0xA4, 0x13, 0x6D}};
inline constexpr CLSID CLSID_InstrumentScanService = {
    0x4D1B6E53, 0x83A0, 0x4C7F, {0x9E, 0x21, 0x5B, 0x0C, 0x77, 0xA4, 0x13, 0x6D}};
TOLK_INTERFACE_ID(IInstrumentScanService, IID_IInstrumentScanService);
