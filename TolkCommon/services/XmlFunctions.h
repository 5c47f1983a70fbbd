// Helpers over the XML document object model that the documents, the module
// objects and the servers share: find elements and attributes by name, read
// typed parameters, add nodes, load documents from text or files, check that
// a document is one of the suite's own, read a whole file as text.
//
// Names compare with exact case. Functions that take a node or document they
// must use raise ComError(E_POINTER) for a null one where noted; DOM errors
// that a function does not catch reach the caller as tolk::XmlError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/com/Bstr.h"
#include "Platform/xml/XmlDom.h"

// The element below `node` (depth first, in document order) named
// `elementName`; with `attributeName`, only one that has that attribute and,
// with `attributeValue` too, that value. Every level skips `skip` matches of
// its own. Null when none matches or the node is null.
tolk::XmlNode FindElementByName(const tolk::XmlNode& node, const char* elementName,
                                const char* attributeName = nullptr,
                                const char* attributeValue = nullptr, int skip = 0);

// The node's attribute named `attributeName`, its value put into `value`;
// null and "(?)" when there is none.
tolk::XmlNode FindAttributeByName(const tolk::XmlNode& node, const char* attributeName,
                                  std::string& value);

// 1 when the element has the attribute (its value put into `value`), else 0
// with `value` empty. ComError(E_POINTER) for a null element.
int GetAttribute(const tolk::XmlNode& element, const char* attributeName, std::string& value);

// Sets the attribute's value, adding the attribute when the element has none
// of that name; 1 when set. ComError(E_POINTER) for a null element.
int SetAttribute(const tolk::XmlNode& element, const char* attributeName, const char* value);

// The text of the first element named `elementName` below `node`, as a
// string, as a 16-bit integer (the low 16 bits of its 32-bit value) or as a
// float. 1 when read; else the output takes the default and the result is 0.
int GetParameter(const tolk::XmlNode& node, const char* elementName, std::string* value,
                 const char* defaultValue);
int GetParameter(const tolk::XmlNode& node, const char* elementName, int16_t* value,
                 int16_t defaultValue);
int GetParameter(const tolk::XmlNode& node, const char* elementName, float* value,
                 float defaultValue);

// The node's children when there are from 1 to `maxCount` of them; their
// number is put into `count` in any case. ComError(E_POINTER) for a null node.
std::optional<tolk::XmlNodeList> GetElementList(const tolk::XmlNode& node, int32_t* count,
                                                int32_t maxCount);

// Appends a new element (with `text` as its text unless null) to `parent`
// and returns it. ComError(E_POINTER) for a null parent.
tolk::XmlNode AddNode(const tolk::XmlNode& parent, BSTR elementName, BSTR text);

// Makes `doc` a new document parsed from the text; 1 when it parsed (a text
// that does not parse leaves an empty document). The text's encoding
// declaration is ignored.
int ReadXMLDocumentFromString(tolk::XmlDocument& doc, BSTR xml);
int ReadXMLDocumentFromString(tolk::XmlDocument& doc, const char* xml);
// Makes `doc` a new document loaded from the file; 1 when it loaded.
int ReadXMLDocumentFromFile(tolk::XmlDocument& doc, const char* path);

// True when the document's root is named after the model and the type
// ("ZolanMethod" for "Method") and any schema it names is the model's schema
// of that type ("Zolan-Method..."). ComError(E_POINTER) for a null document.
bool IsInstrumentDoc(const tolk::XmlDocument& doc, const char* documentType);

// The text of a file of the XML folder, up to its first zero byte, as a new
// BSTR that the caller frees; null when it cannot be read.
BSTR GetBSTRFromFile(const char* fileName);

// The value of one method parameter,
// //MethodParameters/Parameters[@instance=...]/<group>/<name>, from a method
// text; false (and 0) when the text does not parse or has no such parameter.
bool GetMethodParameter(BSTR xml, const char* instance, const char* group, const char* name,
                        float* value);
