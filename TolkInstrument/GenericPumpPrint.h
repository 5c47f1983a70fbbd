// The printed method of the local server: the text of every generic pump of
// the method, asked from that pump's own instrument server, before the text
// of the pump-system server.
//
// A method's root element may hold "GenericPump-1" to "GenericPump-4", each
// with the pump's own method element as its first child element. The kind
// of pump comes from the component file "TessanComponents.xml" in the "bin"
// folder beside the root's html folder (its //TessanComponents/InstrumentConfig
// holds one element per kind, named by the kind's registry key, whose
// "Method" child names the kind's method element), or, for a method element
// it does not list, from the element's name ("nTessanMethod" gives
// "TSN-n", "TessanXMethod" "TSN-X"). The kind's "ProxyCLSID" below
// Software\Halvor\Instruments names its instrument server, which is created
// once as a local server, asked for IInstrument2 and registered in the
// process's global interface table; the component cookie map keeps the
// cookie by class text, so later prints reach the same server through the
// table.
//
// Output, in slot order, for each pump whose server answered a text:
//   "<slot> " + 44 dashes + " \n", the slot's display name + " \n", the text;
// then the pump-system server's own text. A pump that cannot be resolved
// (no element, kind, class, server or table entry) is left out silently.
#pragma once

#include <map>
#include <string>

#include "TolkCommon/instrument/HostInterfaces.h"

namespace tolk::local {

// From the ProxyCLSID text of an instrument server to the global-interface-
// table cookie of its IInstrument2. Used on the main thread only.
using ComponentCookieMap = std::map<std::string, DWORD>;

// The printed method: `own` (the pump-system server of instance 0, may be
// null) and the generic pumps' servers are each called with `value` and
// `printType` unchanged. E_POINTER for a null `printed`; S_FALSE with a
// null text when `methodXml` does not load; else S_OK with the joined text
// (null when no text came back). The text belongs to the caller.
HRESULT PrintMethodWithGenericPumps(IInstrument* own, BSTR methodXml, LONG value,
                                    _InstrPrintType printType, BSTR* printed,
                                    ComponentCookieMap& cookies);

// The registry key name of the pump kind whose method element is named
// `methodElement`, when the component file does not list it: the part
// before the first "Method", in which every "nTessan" becomes "TSN-n", or
// else every "Tessan" becomes "TSN-".
std::string DerivedKindKey(const std::string& methodElement);

}  // namespace tolk::local
