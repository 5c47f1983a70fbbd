// The generic-pump adapter's work on the documents it passes between the
// system and the pump's server: the pump's method cut from the system's
// method, the server's status detail merged into the system's, and the
// heading of the server's printed method.
#include <stdexcept>
#include <vector>

#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "Platform/xml/XmlDom.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/generic/GenericInstrObjectCommon.h"
#include "TolkXML/GenericPumpMethod.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

// The printed method's heading reads the first system's configuration.
constexpr const char* kPrintedConfiguration = "Vordel_1";
// Each sub-key is an instrument's name, and its default value is the pump type that
// HeadPrintedText compares with.
constexpr const char* kInstrumentNamesKey = "Software\\Halvor\\Instruments\\InstrumentNames";
// Sizes the buffer for the names, and so limits how many are searched.
constexpr size_t kMostInstrumentNames = 100;

}  // namespace

// Finds which XML element holds this pump type's method by way of the editor class registered for
// the type. On failure `name` is left unchanged.
bool CGenericInstrObjectCommon::MethodElementName(std::string& name) {
    // A type name that IsSafeName refuses is not used for a registry read.
    const std::string text = tolk::IsSafeName(m_strTypeName)
                                 ? GetRegistryString(ModelKey(), "EditorActiveX", "")
                                 : std::string();
    const std::optional<std::string> element = EditorMethodElementOfClass(text);
    if (!element) {
        DiagnosticLog(DiagDebug, "Generic", "Editor %s names no method element", text.c_str());
        return false;
    }
    name = *element;
    return true;
}

// Keeps the pump's method as XML text in `m_selectedMethod`. Each failing path returns before that
// assignment, so an earlier selection then stays in place.
bool CGenericInstrObjectCommon::SelectMethod(BSTR methodXml) {
    const std::string pumpElement = GenericPumpElementName(slotIndex);
    DiagnosticLog(DiagDebug, "Generic", "Selecting method for %s", pumpElement.c_str());
    tolk::XmlDocument document = tolk::XmlDocument::Create();
    if (!document.LoadXml(tolk::BstrToUtf8(methodXml))) return false;
    const tolk::XmlNode pump = ChildElement(document.DocumentElement(), pumpElement);
    if (!pump) {
        DiagnosticLog(DiagDebug, "Generic", "Failed to obtain %s", pumpElement.c_str());
        return false;
    }
    if (!MethodElementName(m_methodElementName)) return false;
    for (const tolk::XmlNode& child : pump.Children()) {
        if (child.Name() == m_methodElementName) {
            // The first child with the right name wins; later ones are not looked at.
            m_selectedMethod = child.Xml();
            return true;
        }
    }
    return false;
}

// Overlays the held server detail on the system's document. If the system has elements A and B and
// the server B and C, the result has the system's A and the server's B; C is dropped, because only
// elements already present are replaced.
bool CGenericInstrObjectCommon::AppendStatusDetail(BSTR* statusDetail) {
    // Only the first slot merges; for the others the document stays as it is, and that counts as
    // success.
    if (slotIndex != 0) return true;
    if (!statusDetail) return false;
    tolk::XmlDocument server = tolk::XmlDocument::Create();
    tolk::XmlDocument merged = tolk::XmlDocument::Create();
    // Both texts must parse before anything changes, so a failure leaves the caller's string and
    // the held detail intact.
    if (!server.LoadXml(tolk::BstrToUtf8(m_heldStatusDetail)) ||
        !merged.LoadXml(tolk::BstrToUtf8(*statusDetail)))
        return false;
    const tolk::XmlNode root = merged.DocumentElement();
    const tolk::XmlNode serverRoot = server.DocumentElement();
    for (const tolk::XmlNode& child : root.Children()) {
        if (child.Type() != tolk::XmlNodeType::Element) continue;
        if (const tolk::XmlNode replacement = ChildElement(serverRoot, child.Name()))
            root.ReplaceChild(replacement, child);
    }
    // The caller's string is owned through the pointer: the old one is freed and a new one put in
    // its place. The parsed tree doesn't depend on the old string.
    SysFreeString(*statusDetail);
    *statusDetail = tolk::BstrFromUtf8(root.Xml().c_str());
    // Emptied after the merge so that one server reply isn't merged twice.
    m_heldStatusDetail.Empty();
    return true;
}

bool CGenericInstrObjectCommon::HeadPrintedText(BSTR* printedText) {
    if (!printedText) return false;
    const std::string configurations =
        std::string(kZolanConfigurationsKey) + "\\" + kPrintedConfiguration;
    std::string pump =
        GetRegistryString(configurations + tolk::Format("\\Vordel%d", slotIndex + 1), "", "Drevin");
    // Cuts the type at the first '#': "Drevin#2" becomes "Drevin". Without a '#' the whole text
    // stays.
    pump = pump.substr(0, pump.find('#'));
    const std::string role = GetRegistryString(
        configurations + "\\RoleName", tolk::Format("%1d", slotIndex + 1), "Chromatographic Pump");
    std::vector<std::string> names(kMostInstrumentNames);
    try {
        // Shrinks the list to the names found. If the call throws, the list keeps its full size
        // and the loop below skips the blank entries.
        names.resize(static_cast<size_t>(GetRegistrySubKeyNames(kInstrumentNamesKey, names)));
    } catch (...) {
        // More names than are read: the first ones count.
    }
    for (const std::string& name : names) {
        if (name.empty() ||
            GetRegistryString(std::string(kInstrumentNamesKey) + "\\" + name, "", "") != pump)
            continue;
        // Built before the old string is freed, because it contains that string's text.
        const std::string text =
            role + ":  " + name + "\n" + tolk::BstrToUtf8(*printedText) + "   \n";
        SysFreeString(*printedText);
        *printedText = tolk::BstrFromUtf8(text.c_str());
        return true;
    }
    // No instrument name belongs to this pump type; the printed text is unchanged.
    return false;
}
