/*
 * Builds one printed text from several instrument servers. For each pump slot it goes from the
 * method's XML element to a kind key, from there to a class text in the registry and then to a
 * server, whose answer is appended under a header. The caller's cookie map is the only state kept
 * between calls; it spares creating a server again. Failures stay local: a pump that cannot be
 * resolved or that throws a standard exception loses its own block, and the remaining text is
 * still returned.
 */
#include "TolkInstrument/GenericPumpPrint.h"

#include <exception>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/GlobalInterfaceTable.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "Platform/xml/XmlDom.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/GenericPumpMethod.h"

namespace tolk::local {

namespace {

constexpr const char* kComponentFile = "TessanComponents.xml";
constexpr const char* kSlotKeyFormat =
    "Software\\Halvor\\Instruments\\Zolan\\Configurations\\Vordel_1\\Vordel%d";
constexpr const char* kConfigurationsKey = "Software\\Halvor\\Instruments\\Zolan\\Configurations\\";
constexpr int kPumpSlots = 4;

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, since an empty text is found at every position and the
// loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The kinds of the component file, in document order; none when the file
// does not load or lacks the node.
XmlNodeList ComponentKinds() {
    const std::string bin = GetRootBinPath();
    if (bin.empty()) return {};
    XmlDocument components = XmlDocument::Create();
    if (!components.Load(JoinPath(bin, kComponentFile))) return {};
    XmlNode config = components.AsNode().SelectSingleNode("//TessanComponents/InstrumentConfig");
    if (!config) return {};
    return config.Children();
}

// The registry key name of the kind whose method element is `name`.
std::string KindKey(const XmlNodeList& kinds, const std::string& name) {
    // The first kind whose Method text equals the name exactly, case included, wins. Nodes that
    // are not elements, such as comments or white space between the kinds, are skipped.
    for (const XmlNode& kind : kinds) {
        if (kind.Type() != XmlNodeType::Element) continue;
        XmlNode method = kind.SelectSingleNode("Method");
        if (method && method.Text() == name) return kind.Name();
    }
    return DerivedKindKey(name);
}

// The local name of an element: its name without a prefix.
std::string LocalName(const XmlNode& element) {
    // The prefix has to go because the component file and DerivedKindKey work with bare names:
    // "p:TessanXMethod" gives "TessanXMethod", and a name without a colon is returned whole.
    const std::string name = element.Name();
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The IInstrument2 of the server whose class the text names: through the
// table when the map holds it, else created as a local server and
// registered. Null when neither works.
CComPtr<IInstrument2> PumpServer(const std::string& classText, IGlobalInterfaceTable* table,
                                 ComponentCookieMap& cookies) {
    CComPtr<IInstrument2> server;
    auto known = cookies.find(classText);
    if (known != cookies.end()) {
        // The result is not looked at: when the table cannot supply the interface, `server` is
        // still null and the caller leaves the pump out.
        table->GetInterfaceFromGlobal(known->second, IID_IInstrument2,
                                      reinterpret_cast<void**>(&server));
        return server;
    }
    CLSID clsid{};
    if (FAILED(CLSIDFromString(Utf8ToUtf16(classText).c_str(), &clsid))) return nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IInstrument2,
                                reinterpret_cast<void**>(&server))))
        return nullptr;
    DWORD cookie = 0;
    const HRESULT hr = table->RegisterInterfaceInGlobal(server, IID_IInstrument2, &cookie);
    DiagnosticLog(DiagDebug, "GIT", "RegisterInterfaceInGlobal gitCookie=%u, hr = 0x%X",
                  static_cast<unsigned>(cookie), static_cast<unsigned>(hr));
    // Without a usable cookie the server still serves this print, but nothing is remembered, so
    // the next print creates it again.
    if (SUCCEEDED(hr) && cookie != 0) cookies[classText] = cookie;
    return server;
}

// "<configuration's Name> \n" of pump slot `slot`.
std::string SlotNameLine(int slot) {
    // Two lookups: the slot's key names a configuration ("Drevin" if there is none), and that
    // configuration's key holds the display name ("Pump" if there is none).
    const std::string configuration = GetRegistryString(Format(kSlotKeyFormat, slot), "", "Drevin");
    return GetRegistryString(kConfigurationsKey + configuration, "Name", "Pump") + " \n";
}

// Appends to `joined` the printed text of the generic pump in `slot` after
// its header and name lines; false, with `joined` unchanged, when the pump
// cannot be resolved or its server answered no text.
bool AppendPumpBlock(int slot, const XmlNode& root, const XmlNodeList& kinds,
                     IGlobalInterfaceTable* table, LONG value, _InstrPrintType printType,
                     ComponentCookieMap& cookies, CComBSTR& joined) {
    // Slots count from 1 but the element name is asked for by an index from 0, so slot 1 passes 0.
    XmlNode pump = ChildElement(root, GenericPumpElementName(slot - 1));
    if (!pump) return false;
    XmlNode method = FirstChildElement(pump);
    if (!method) return false;
    const std::string kind = KindKey(kinds, LocalName(method));
    const std::string classText =
        GetRegistryString(std::string(kInstrumentsRegistryKey) + "\\" + kind, "ProxyCLSID", "");
    if (classText.empty()) return false;
    CComPtr<IInstrument2> server = PumpServer(classText, table, cookies);
    if (!server) return false;
    // The pump's server gets only its own method element as XML, not the whole method document.
    CComBSTR methodText(method.Xml());
    CComBSTR text;
    // The returned HRESULT is ignored; whether a text came back decides if the pump is printed.
    server->PrintMethod(methodText, value, printType, &text);
    server.Release();
    if (!text) return false;
    // Nothing is appended before this point, so each early return above leaves `joined` as it was.
    // For slot 2 with the name "Pump" the header is "2 ", 44 dashes, " \n" and then "Pump \n".
    const std::string header =
        Format("%d ", slot) + std::string(44, '-') + " \n" + SlotNameLine(slot);
    joined.Append(header.c_str());
    joined.Append(text);
    return true;
}

}  // namespace

std::string DerivedKindKey(const std::string& methodElement) {
    const size_t method = methodElement.find("Method");
    std::string key = method == std::string::npos ? std::string() : methodElement.substr(0, method);
    // "nTessan" has to be tested first because it contains "Tessan": the other branch would turn
    // "nTessan" into "nTSN-" instead of "TSN-n". A name without "Method" yields an empty key.
    if (key.find("nTessan") != std::string::npos) {
        ReplaceAll(key, "nTessan", "TSN-n");
    } else {
        ReplaceAll(key, "Tessan", "TSN-");
    }
    return key;
}

HRESULT PrintMethodWithGenericPumps(IInstrument* own, BSTR methodXml, LONG value,
                                    _InstrPrintType printType, BSTR* printed,
                                    ComponentCookieMap& cookies) {
    if (!printed) return E_POINTER;
    *printed = nullptr;
    CComBSTR ownText;
    // The pump-system server is asked first although its text goes last. An exception from it is
    // only logged, so the generic pumps are still printed.
    if (own) {
        try {
            own->PrintMethod(methodXml, value, printType, &ownText);
        } catch (const std::exception& error) {
            DiagnosticLog(DiagError, "EXCEPTION", "in Vordel:PrintMethod: %s", error.what());
        } catch (...) {
            DiagnosticLog(DiagError, "EXCEPTION", "in Vordel:PrintMethod");
        }
    }

    XmlDocument method = XmlDocument::Create();
    // `own` has already been called by now; any text it gave is freed with ownText and not
    // returned.
    if (!method.LoadXml(BstrToUtf8(methodXml))) return S_FALSE;
    const XmlNode root = method.DocumentElement();

    CComBSTR joined;
    bool any = false;
    CComPtr<IGlobalInterfaceTable> table;
    // Without a root element or the interface table the pumps are skipped, and the result is the
    // pump-system server's text alone.
    if (root &&
        SUCCEEDED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&table)))) {
        // Read once per print and shared by the slots, so a changed component file takes effect at
        // the next print.
        const XmlNodeList kinds = ComponentKinds();
        for (int slot = 1; slot <= kPumpSlots; ++slot) {
            try {
                // The call stands left of `|| any` on purpose: the other way round, the first
                // printed pump would short-circuit the calls for all later slots.
                any =
                    AppendPumpBlock(slot, root, kinds, table, value, printType, cookies, joined) ||
                    any;
            } catch (const std::exception& error) {
                DiagnosticLog(DiagError, "EXCEPTION", "in Vordel:PrintMethod, pump %d: %s", slot,
                              error.what());
            }
        }
    }
    if (ownText) {
        joined.Append(ownText);
        any = true;
    }
    // `any` tells "no text came back" (null) from "a text came back but it is empty", for which an
    // empty string is allocated if `joined` holds none. Detach passes ownership to the caller, so
    // `joined` does not free the text.
    if (any) *printed = joined ? joined.Detach() : SysAllocString(u"");
    return S_OK;
}

}  // namespace tolk::local
