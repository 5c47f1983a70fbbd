/*
 * Turns DOM walks and calls into plain results: a node or null, 1 or 0, a value or its default.
 * Typed parameters share one path: find the element below a node, take its text, convert it
 * through a variant, and fall back to the default when a step gives nothing. Functions that insist
 * on a node check it before they use it, while DOM errors caught along the way count as nothing
 * found or not done. The functions that load a document or a file turn other exceptions into a
 * failure result too.
 */
#include "TolkCommon/services/XmlFunctions.h"

#include <cstdlib>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComVariant.h"
#include "Platform/com/ComError.h"
#include "Platform/files/Files.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

using tolk::XmlDocument;
using tolk::XmlError;
using tolk::XmlNode;
using tolk::XmlNodeList;

namespace {

// Callers with a try block call this ahead of it, so the error reaches their own caller instead of
// becoming a 0 or null result.
void RequireNode(bool present) {
    if (!present) throw ComError(E_POINTER);
}

// The tests narrow step by step: an element of that name, then the attribute's presence, then its
// value. Without an attribute name the value is ignored; without a value, presence is enough.
bool MatchesElement(const XmlNode& node, const char* elementName, const char* attributeName,
                    const char* attributeValue) {
    if (node.Type() != tolk::XmlNodeType::Element || node.Name() != elementName) return false;
    if (attributeName == nullptr) return true;
    std::string value;
    // A missing attribute must be rejected here, because it leaves the placeholder "(?)" in the
    // value, which could otherwise be compared as if it were real.
    if (!FindAttributeByName(node, attributeName, value)) return false;
    return attributeValue == nullptr || value == attributeValue;
}

// The text of the first element of that name below the node, when there is one.
std::optional<std::string> ParameterText(const XmlNode& node, const char* elementName) {
    // An element that is present but empty gives an empty text, not nullopt, so a string parameter
    // then reads as empty with result 1 and not as the default.
    XmlNode element = FindElementByName(node, elementName);
    if (!element) return std::nullopt;
    try {
        return element.Text();
    } catch (const XmlError&) {
        return std::nullopt;
    }
}

// The text converted to `type` as the OLE variant conversion does it.
std::optional<CComVariant> ConvertedText(const std::optional<std::string>& text, VARTYPE type) {
    if (!text) return std::nullopt;
    CComVariant value(*text);
    // Text that does not convert, such as "abc" for a number, counts like a missing element, so
    // the caller's default applies.
    if (FAILED(value.ChangeType(type))) return std::nullopt;
    return value;
}

}  // namespace

// Walks the children depth first. A child that matches is taken itself and its own descendants are
// not searched; only a child that does not match is entered.
XmlNode FindElementByName(const XmlNode& node, const char* elementName, const char* attributeName,
                          const char* attributeValue, int skip) {
    if (!node || elementName == nullptr) return {};
    XmlNode result;
    try {
        for (const XmlNode& child : node.Children()) {
            if (result) break;
            // A match below a child counts as a match of the child on this level.
            XmlNode match =
                MatchesElement(child, elementName, attributeName, attributeValue)
                    ? child
                    : FindElementByName(child, elementName, attributeName, attributeValue, skip);
            if (!match) continue;
            // The count is a copy for each level, and a branch below a child yields at most one
            // match here. With skip 1 and two matching siblings, the first lowers the count to 0
            // and the second is returned. If both lie inside one child that does not match, the
            // inner call returns the second, but this level then skips it and goes on to the next
            // child.
            if (skip > 0) {
                --skip;
            } else {
                result = match;
            }
        }
    } catch (const XmlError&) {
        // A failing DOM call ends the walk with what was found so far.
    }
    return result;
}

XmlNode FindAttributeByName(const XmlNode& node, const char* attributeName, std::string& value) {
    // Set before any check, so a null node, a missing attribute and a DOM error before the text is
    // read leave the same placeholder.
    value = "(?)";
    if (!node || attributeName == nullptr) return {};
    try {
        for (const XmlNode& attribute : node.Attributes()) {
            if (attribute.Name() == attributeName) {
                value = attribute.Text();
                return attribute;
            }
        }
    } catch (const XmlError&) {
    }
    return {};
}

// Unlike FindAttributeByName, this leaves an empty value when nothing is found and raises an error
// for a null element.
int GetAttribute(const XmlNode& element, const char* attributeName, std::string& value) {
    value.clear();
    RequireNode(static_cast<bool>(element));
    int found = 0;
    if (attributeName == nullptr) return found;
    try {
        for (const XmlNode& attribute : element.Attributes()) {
            if (attribute.Name() == attributeName) {
                value = attribute.Text();
                found = 1;
            }
        }
    } catch (const XmlError&) {
    }
    return found;
}

int SetAttribute(const XmlNode& element, const char* attributeName, const char* value) {
    RequireNode(static_cast<bool>(element));
    if (attributeName == nullptr) return 0;
    try {
        // A null value is stored as an empty text; it does not remove the attribute.
        return element.SetAttribute(attributeName, value ? value : "") ? 1 : 0;
    } catch (const XmlError&) {
        return 0;
    }
}

int GetParameter(const XmlNode& node, const char* elementName, std::string* value,
                 const char* defaultValue) {
    std::optional<std::string> text = ParameterText(node, elementName);
    // A null output pointer is allowed: the result then only tells whether the parameter could be
    // read. A null default becomes an empty text.
    if (value != nullptr) *value = text ? *text : (defaultValue ? defaultValue : "");
    return text ? 1 : 0;
}

int GetParameter(const XmlNode& node, const char* elementName, int16_t* value,
                 int16_t defaultValue) {
    std::optional<CComVariant> converted = ConvertedText(ParameterText(node, elementName), VT_I4);
    // Only the low 16 bits of the 32-bit value are kept: 70000 reads as 4464.
    if (value != nullptr) {
        *value =
            converted ? static_cast<int16_t>(static_cast<uint16_t>(converted->lVal)) : defaultValue;
    }
    return converted ? 1 : 0;
}

int GetParameter(const XmlNode& node, const char* elementName, float* value, float defaultValue) {
    std::optional<CComVariant> converted = ConvertedText(ParameterText(node, elementName), VT_R4);
    if (value != nullptr) *value = converted ? converted->fltVal : defaultValue;
    return converted ? 1 : 0;
}

std::optional<XmlNodeList> GetElementList(const XmlNode& node, int32_t* count, int32_t maxCount) {
    RequireNode(static_cast<bool>(node));
    XmlNodeList children = node.Children();
    int32_t length = static_cast<int32_t>(children.size());
    // Stored before the range check, so a caller that gets no list can tell an empty node from one
    // with more children than maxCount.
    if (count != nullptr) *count = length;
    if (length < 1 || length > maxCount) return std::nullopt;
    return children;
}

XmlNode AddNode(const XmlNode& parent, BSTR elementName, BSTR text) {
    RequireNode(static_cast<bool>(parent));
    try {
        // The new element comes from the parent's own document and gets its text before it is
        // appended, so a failure while setting the text leaves the parent unchanged.
        XmlNode element = parent.OwnerDocument().CreateElement(tolk::BstrToUtf8(elementName));
        if (text != nullptr) element.SetText(tolk::BstrToUtf8(text));
        return parent.AppendChild(element);
    } catch (const XmlError&) {
        return {};
    }
}

int ReadXMLDocumentFromString(XmlDocument& doc, BSTR xml) {
    try {
        // The old content of doc is replaced even if parsing then fails. Failed parsing leaves a
        // new document, while an exception leaves a null one, which IsInstrumentDoc would answer
        // with an error.
        doc = XmlDocument::Create();
        return doc.LoadXml(tolk::BstrView(xml)) ? 1 : 0;
    } catch (...) {
        doc = {};
        return 0;
    }
}

int ReadXMLDocumentFromString(XmlDocument& doc, const char* xml) {
    // The temporary BSTR lives until the other overload has returned, and is then freed.
    CComBSTR text(xml);
    return ReadXMLDocumentFromString(doc, text);
}

int ReadXMLDocumentFromFile(XmlDocument& doc, const char* path) {
    try {
        doc = XmlDocument::Create();
        return doc.Load(path ? path : "") ? 1 : 0;
    } catch (...) {
        doc = {};
        return 0;
    }
}

bool IsInstrumentDoc(const XmlDocument& doc, const char* documentType) {
    RequireNode(static_cast<bool>(doc));
    // This selects the root element whatever its name, so that the name can be compared below.
    XmlNode root = doc.SelectSingleNode("/*");
    if (!root) return false;
    std::string modelName;
    GetInstrumentModelID(&modelName);
    std::string type = documentType ? documentType : "";
    if (root.Name() != modelName + type) return false;
    std::string location;
    if (GetAttribute(root, "xsi:noNamespaceSchemaLocation", location)) {
        // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole
        // location is kept. From "schemas/Zolan-Method2.xsd" it keeps "Zolan-Method2.xsd", which
        // passes the prefix test for model "Zolan" and type "Method". A root without this
        // attribute is accepted by its name alone.
        std::string schemaFile = location.substr(location.find_last_of("\\/") + 1);
        if (schemaFile.rfind(modelName + "-" + type, 0) != 0) return false;
    }
    return true;
}

BSTR GetBSTRFromFile(const char* fileName) {
    try {
        std::string folder;
        GetXMLPath(folder);
        if (folder.empty()) folder = GetDefaultRootXMLPath();
        std::string bytes;
        if (!tolk::ReadWholeFile(tolk::JoinPath(folder, fileName ? fileName : ""), bytes)) {
            return nullptr;
        }
        // Without a zero byte find gives npos, and substr then keeps all the bytes.
        return tolk::BstrFromUtf8(bytes.substr(0, bytes.find('\0')));
    } catch (...) {
        return nullptr;
    }
}

// The output is set to 0 before anything can fail, so each false result leaves it at 0. A null
// output pointer gives false even when the parameter exists. Text that does not start with a
// number is stored as 0 with result true, since strtod reports no error here.
bool GetMethodParameter(BSTR xml, const char* instance, const char* group, const char* name,
                        float* value) {
    if (value != nullptr) *value = 0.0f;
    try {
        std::string xpath = tolk::Format("//MethodParameters/Parameters[@instance=%s]/%s/%s",
                                         tolk::XPathLiteral(instance ? instance : "").c_str(),
                                         group ? group : "", name ? name : "");
        XmlDocument doc = XmlDocument::Create();
        doc.SetProperty("SelectionLanguage", "XPath");
        if (!doc.LoadXml(tolk::BstrView(xml))) return false;
        XmlNode parameter = doc.SelectSingleNode(xpath);
        if (!parameter || value == nullptr) return false;
        *value = static_cast<float>(std::strtod(parameter.Text().c_str(), nullptr));
        return true;
    } catch (...) {
        return false;
    }
}
