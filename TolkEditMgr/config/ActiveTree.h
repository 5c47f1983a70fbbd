// The instruments the last confirmed scan found, recorded below
// "Software\Halvor\Instruments\Active": one key per instrument name,
// instruments of one name numbered 1, 2, ... in scan order.
//
//   Type        "IEEE488" or "Ethernet"
//   Count       the highest number used in the key
//   Address<n>  the bus address of the n-th bus instrument (DWORD)
//   URL<n>      the network address of the n-th network instrument
//   SN<n>       its serial number
//   HeadSize<n> the pump head in µL (only in the key "Tamber Pump")
//
// The tree changes only when the user confirms a scan; the silent scan when
// the dialog opens leaves it alone. Instruments whose names would not stay
// one key name are left out (IsRecordableInstrument).
#pragma once

#include <string>

#include "TolkEditMgr/config/FoundInstruments.h"

class Remote;

inline constexpr const char* kActiveKey = "Software\\Halvor\\Instruments\\Active";

// The key of one instrument name below the Active tree.
std::string ActiveInstrumentKey(const std::string& instrumentName);

// The head size that follows "Head=" in a Tamber controller's extra
// information; 0 without one.
int HeadSizeOf(const std::string& extraInformation);

// Deletes the Active tree, makes it again and records every found
// instrument in table order.
void RebuildActiveTree(const FoundInstruments& found);

// The scan when the dialog opens: the network scan, without a dialog; the
// bus scan goes on in the background. The Active tree is not touched.
void ScanSilently(Remote& remote);
// The Scan button's search: unless bit 1 (value 2) of the client options is
// set, runs the search with its dialog and, when the user confirmed it,
// rebuilds the Active tree from the remote's table. True when it did.
bool ScanOnRequest(Remote& remote, int clientOptions);
