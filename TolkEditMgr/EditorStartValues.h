// What the method editor dialog reads from XML outside its variables: an
// attribute of the method's root element, and the values it starts with
// when slot 0 is a generic pump: the run time and the system control
// fields, children of the root of slot 0's outside-editor XML.
#pragma once

#include <map>
#include <optional>
#include <string>

class HalvorXmlDocument;

// The value of the root element's attribute `name`; nullopt when the
// document has no root or the root no such attribute.
std::optional<std::string> RootAttribute(const HalvorXmlDocument& document,
                                         const std::string& name);

struct StartValues {
    // The child "RunTime" read as a decimal number ('.'); nullopt when the
    // XML does not parse or has no such child.
    std::optional<float> runTime;
    // The text of every other child element of the root, by name (the
    // first of a name).
    std::map<std::string, std::string> fields;

    std::optional<std::string> Field(const std::string& name) const;
};
StartValues ReadStartValues(const std::string& xml);
