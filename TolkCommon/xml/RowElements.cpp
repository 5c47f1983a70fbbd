#include "TolkCommon/xml/RowElements.h"

#include "Platform/text/Format.h"

namespace tolk {

void RemoveChildrenNamed(XmlNode parent, const std::string& name) {
    // The list is taken first, so every match goes whatever a removal does
    // to the tree's own iteration.
    for (const XmlNode& child : parent.Children()) {
        if (child.Name() == name) parent.RemoveChild(child);
    }
}

std::string NthQuery(const std::string& path, int index) {
    return Format("(%s)[%d]", path.c_str(), index + 1);
}

}  // namespace tolk
