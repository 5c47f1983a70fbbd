/*
 * Moves a pump's method between the slot elements of a method document and the standalone XML that
 * an outside editor works with. StoredEditorXml reads a slot and StoreEditorXml replaces it; both
 * build the slot's element name with GenericPumpElementName, so what one writes the other finds.
 * The ProgID functions derive the element name by which a stored method is recognised as belonging
 * to an editor.
 */
#include "TolkXML/GenericPumpMethod.h"

#include "Platform/com/ClassRegistration.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"

namespace {

constexpr const char* kEditorSuffix = "EditMgrCtrl";

// The local name of an element ("p:Name" gives "Name").
std::string LocalName(const std::string& name) {
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

}  // namespace

std::string GenericPumpElementName(int slot) {
    return tolk::Format("GenericPump-%d", slot + 1);
}

std::optional<std::string> EditorMethodElement(const std::string& progId) {
    const size_t dot = progId.find('.');
    if (dot == std::string::npos) return std::nullopt;
    // The search starts behind the first dot, so a suffix in the maker's part does not count. In
    // "Maker.PumpEditMgrCtrl.1" the dot is at 5 and the suffix at 10, which leaves the 4
    // characters "Pump".
    const size_t suffix = progId.find(kEditorSuffix, dot + 1);
    if (suffix == std::string::npos) return std::nullopt;
    return progId.substr(dot + 1, suffix - dot - 1) + "Method";
}

std::optional<std::string> EditorMethodElementOfClass(const std::string& classText) {
    CLSID clsid{};
    LPOLESTR progId = nullptr;
    // The order matters: the ProgID lookup needs the class identifier that the first call fills
    // in.
    if (FAILED(CLSIDFromString(tolk::Utf8ToUtf16(classText).c_str(), &clsid)) ||
        FAILED(ProgIDFromCLSID(clsid, &progId)))
        return std::nullopt;
    const std::string editor = tolk::Utf16ToUtf8(progId);
    // COM allocated the string and the caller must free it, so the text is copied first.
    CoTaskMemFree(progId);
    return EditorMethodElement(editor);
}

tolk::XmlNode ChildElement(const tolk::XmlNode& parent, const std::string& name) {
    for (const tolk::XmlNode& child : parent.Children())
        if (child.Type() == tolk::XmlNodeType::Element && child.Name() == name) return child;
    return {};
}

tolk::XmlNode FirstChildElement(const tolk::XmlNode& parent) {
    for (const tolk::XmlNode& child : parent.Children())
        if (child.Type() == tolk::XmlNodeType::Element) return child;
    return {};
}

std::optional<std::string> StoredEditorXml(const tolk::XmlDocument& method, int slot,
                                           const std::string& elementName) {
    const tolk::XmlNode root = method ? method.DocumentElement() : tolk::XmlNode();
    if (!root) return std::nullopt;
    const tolk::XmlNode pump = ChildElement(root, GenericPumpElementName(slot));
    const tolk::XmlNode stored = pump ? FirstChildElement(pump) : tolk::XmlNode();
    if (!stored || LocalName(stored.Name()) != elementName) return std::nullopt;
    // A separate document takes the copy, so setting "Role" leaves the stored method as it was.
    tolk::XmlDocument editor = tolk::XmlDocument::Create();
    if (!editor.LoadXml(stored.Xml())) return std::nullopt;
    const tolk::XmlNode editorRoot = editor.DocumentElement();
    editorRoot.SetAttribute("Role", std::to_string(slot + 1));
    return editorRoot.Xml();
}

bool StoreEditorXml(const tolk::XmlDocument& method, int slot, const std::string& xml,
                    float runTime, const FieldValues& values) {
    tolk::XmlDocument editor = tolk::XmlDocument::Create();
    if (!editor.LoadXml(xml)) return false;
    const tolk::XmlNode editorRoot = editor.DocumentElement();
    const tolk::XmlNode runTimeNode =
        editorRoot ? ChildElement(editorRoot, "RunTime") : tolk::XmlNode();
    const tolk::XmlNode root = method ? method.DocumentElement() : tolk::XmlNode();
    // The last check before the method is touched; every failure has to return by here to keep it
    // unchanged.
    if (!runTimeNode || !root) return false;
    runTimeNode.SetText(tolk::Format("%.2f", static_cast<double>(runTime)));
    for (const auto& [name, value] : values) {
        // An empty value leaves an existing child as it is and does not mark the method as
        // modified.
        if (value.empty()) continue;
        editorRoot.SetAttribute("modified", "true");
        // A field named "RunTime" would replace the run time written above.
        tolk::XmlNode field = ChildElement(editorRoot, name);
        if (!field) field = editorRoot.AppendChild(editor.CreateElement(name));
        field.SetText(value);
    }
    // Each pass searches afresh after a removal, so duplicates of the slot's element go too.
    const std::string pumpName = GenericPumpElementName(slot);
    while (const tolk::XmlNode old = ChildElement(root, pumpName)) root.RemoveChild(old);
    const tolk::XmlNode pump = method.CreateElement(pumpName);
    pump.AppendChild(editorRoot);
    root.AppendChild(pump);
    return true;
}
