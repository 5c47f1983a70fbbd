// HalvorXmlResources: a language resource file, which gives per schema type
// translated prompts, tooltips and enumeration texts:
//   <Type name="T" prompt="..." tooltip="..."><Prompt id="element" value="..."/>
//   <Enum id="choice" value="..."/></Type>
// anywhere in the file. The file is "<culture>/<resource name>-Resource-r100.xml"
// in the XML folder, with the English file as fallback. A reader whose file did
// not load answers every lookup with an empty text.
#pragma once

#include <optional>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/xml/XmlDom.h"

class HalvorXmlResources {
public:
    // Opens the file of the install language, or with `english` the English one.
    explicit HalvorXmlResources(bool english);
    // Copies share the loaded document.
    HalvorXmlResources(const HalvorXmlResources&) = default;
    HalvorXmlResources& operator=(const HalvorXmlResources&) = default;
    ~HalvorXmlResources() { Close(); }

    // Closes, then loads the file; false when it does not load (the empty
    // document is still held).
    bool Open(const char* fileName);
    void Close() { m_pDom = {}; }
    bool IsOpen() const { return static_cast<bool>(m_pDom); }

    // Always empty: the files carry no units.
    std::string Units(const char* typeName);
    // The type's prompt for that element, else the type's own prompt.
    std::string Prompt(const char* typeName, const char* id);
    std::string Tooltip(const char* typeName);
    // The text for an enumeration id (or a text) of the type; also as a wide
    // text in `value`, which is null when there is none.
    std::string Enumeration(const char* typeName, const char* id, CComBSTR& value);
    std::string Enumeration(const char* typeName, const char* id);

private:
    // The text of the node the query selects; nothing without a node.
    std::optional<std::string> Lookup(const std::string& xpath) const;

    std::string m_strFileName;
    tolk::XmlDocument m_pDom;
};
