#include "Host/MethodRunTime.h"

#include <cfloat>
#include <cmath>

#include "Platform/xml/XmlDom.h"
#include "TolkCommon/xml/XmlNumbers.h"

namespace tolk::host {

float MethodRunTime(std::string_view methodXml) {
    XmlDocument document = XmlDocument::Create();
    if (methodXml.empty() || !document.LoadXml(methodXml)) return 0;
    const XmlNode root = document.DocumentElement();
    if (!root) return 0;
    for (const XmlNode& child : root.Children()) {
        if (child.Type() != XmlNodeType::Element || child.Name() != "RunTime") continue;
        const float minutes = ParseDecimalText(child.Text(), '.');
        // An empty element reads as FLT_MIN, the mark of a value not set.
        return std::isfinite(minutes) && minutes > FLT_MIN ? minutes : 0;
    }
    return 0;
}

}  // namespace tolk::host
