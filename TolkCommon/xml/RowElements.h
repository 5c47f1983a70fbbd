// What tables and string lists share: rows (or items) are repeated child
// elements of one name inside a holding element, numbered from 0.
#pragma once

#include <string>

#include "Platform/xml/XmlDom.h"

namespace tolk {

// Removes every child of `parent` whose node name is `name` (case-sensitive);
// other children, such as the whitespace between rows, stay.
void RemoveChildrenNamed(XmlNode parent, const std::string& name);

// Whether `index` names an entry among `count`: an index of 0 or more when it
// is below `count`, a negative one when `current` (the holder's current
// entry, -1 for none) is.
inline bool IsValidPosition(int index, int current, int count) {
    int position = index >= 0 ? index : current;
    return position >= 0 && position < count;
}

// "(<path>)[<index + 1>]": the entry `index` of everything `path` selects,
// counted in document order.
std::string NthQuery(const std::string& path, int index);

}  // namespace tolk
