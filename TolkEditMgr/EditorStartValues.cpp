/*
 * Reads single values out of XML without failing loudly: a missing document, root, attribute or
 * element gives nullopt or empty values, and text that does not parse gives a StartValues with
 * nothing set.
 */
#include "TolkEditMgr/EditorStartValues.h"

#include "Platform/xml/XmlDom.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/XmlNumbers.h"

std::optional<std::string> RootAttribute(const HalvorXmlDocument& document,
                                         const std::string& name) {
    const tolk::XmlDocument dom = document.DomPtr();
    if (!dom) return std::nullopt;
    const tolk::XmlNode root = dom.DocumentElement();
    if (!root) return std::nullopt;
    // The names are compared exactly, including case, and an attribute that is present but empty
    // still gives a value, not nullopt.
    for (const tolk::XmlNode& attribute : root.Attributes()) {
        if (attribute.Name() == name) return attribute.Text();
    }
    return std::nullopt;
}

std::optional<std::string> StartValues::Field(const std::string& name) const {
    const auto found = fields.find(name);
    if (found == fields.end()) return std::nullopt;
    return found->second;
}

StartValues ReadStartValues(const std::string& xml) {
    StartValues values;
    if (xml.empty()) return values;
    tolk::XmlDocument dom = tolk::XmlDocument::Create();
    if (!dom.LoadXml(xml)) return values;
    const tolk::XmlNode root = dom.DocumentElement();
    if (!root) return values;
    for (const tolk::XmlNode& child : root.Children()) {
        if (child.Type() != tolk::XmlNodeType::Element) continue;
        const std::string name = child.Name();
        if (name == "RunTime") {
            // A repeated "RunTime" does not replace a value already read.
            if (!values.runTime) values.runTime = ParseDecimalText(child.Text(), '.');
        } else {
            // emplace leaves an existing entry alone, which is what keeps the first of a name.
            values.fields.emplace(name, child.Text());
        }
    }
    return values;
}
