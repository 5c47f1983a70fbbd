// What the method holds for a generic pump, a pump that brings its own
// method editor (an outside editor control named by the `EditorActiveX` of
// its type): below the method's root, one element "GenericPump-<n>" per
// pump slot n (1 to 4), holding the root element of the outside editor's
// method. That element is named after the editor's ProgID. The method
// editor's generic pump page writes these elements; the generic-pump
// adapter of the pump-system server cuts its pump's method from them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/xml/XmlDom.h"

// "GenericPump-<slot + 1>" for the pump slot `slot` (0 to 3).
std::string GenericPumpElementName(int slot);

// The method element of an outside editor, from its ProgID: the text after
// the first "." up to "EditMgrCtrl", followed by "Method"
// ("Maker.PumpEditMgrCtrl.1" gives "PumpMethod"). Nothing when no
// "EditMgrCtrl" follows a first ".": the editor page then takes "Method",
// the adapter selects no method.
std::optional<std::string> EditorMethodElement(const std::string& progId);
// The same for an editor class named by `classText` ("{clsid}" or a
// ProgID), through the ProgID registered for that class; nothing also when
// the class or its ProgID is not registered.
std::optional<std::string> EditorMethodElementOfClass(const std::string& classText);

// The first child element of `parent` named `name`; null when none.
tolk::XmlNode ChildElement(const tolk::XmlNode& parent, const std::string& name);
// The first child element of `parent`, whatever its name; null when none.
tolk::XmlNode FirstChildElement(const tolk::XmlNode& parent);

// The editor method stored for `slot` in the method, with the attribute
// "Role" set to slot + 1; nothing when the slot's element is missing or
// its first child element is not named `elementName` (by its local name).
std::optional<std::string> StoredEditorXml(const tolk::XmlDocument& method, int slot,
                                           const std::string& elementName);
// Stores the editor method `xml` as the only "GenericPump-<slot + 1>" of the
// method, its child "RunTime" set to "%.2f" of `runTime` and, for each
// non-empty field value, the child named by the field (made when missing)
// set to the value and the root's attribute "modified" to "true". False,
// with the method unchanged, when the XML does not parse or has no
// "RunTime".
using FieldValues = std::vector<std::pair<std::string, std::string>>;
bool StoreEditorXml(const tolk::XmlDocument& method, int slot, const std::string& xml,
                    float runTime, const FieldValues& values);
