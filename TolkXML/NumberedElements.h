// Binding the entries of a member array of a module to numbered elements.
#pragma once

#include <cstddef>
#include <string>

#include "Platform/text/Format.h"

class HalvorXmlDocument;

// Binds entry i of `variables` below the module element `moduleName` to the
// element `prefix` followed by the character `first` + i: with '1'
// "InitialSwitch1", "InitialSwitch2", ...; with '0' "Switch0", ...; with 'A'
// "FlowA", "FlowB", ...
template <class Variable, size_t N>
void BindNumbered(Variable (&variables)[N], HalvorXmlDocument* document, const char* moduleName,
                  const char* prefix, char first = '1') {
    static_assert(N <= 9, "one character numbers the elements");
    for (size_t i = 0; i < N; ++i) {
        std::string element = tolk::Format("%s%c", prefix, static_cast<char>(first + i));
        variables[i].Initialize(document, moduleName, element.c_str());
    }
}
