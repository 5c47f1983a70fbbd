// The method text that the host hands to the method editor control, read
// without loading it (AnalyzeMethodText) and upgraded as text
// (UpgradeMethodText): any text gives a version of 0 or more, an upgrade
// only adds, and an upgraded text reads as version 3 when the original
// named version 1 or 2 in its usual place, quotes closed.
//
// Input: one byte that picks the version to upgrade from, then the text.
#include <string>

#include "TolkEditMgr/control/MethodText.h"
#include "fuzz/FuzzInput.h"

using tolk::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::FuzzInput input(data, size);
    const int version = input.Byte() % 4;
    const std::string text = input.RestAsText();
    const MethodTextTraits traits = AnalyzeMethodText(text);
    Check(traits.version >= 0, "a negative version");
    Check(!traits.markedModified || traits.hasModifiedAttribute,
          "marked modified without the attribute");
    (void)TakesNewMethodPath(text, traits);
    const std::string upgraded = UpgradeMethodText(text, version);
    Check(upgraded.size() >= text.size(), "an upgrade removed text");
    const MethodTextTraits after = AnalyzeMethodText(upgraded);
    const std::string mark = "ZolanMethod version=\"" + std::to_string(version) + "\"";
    const size_t first = text.find("ZolanMethod version=\"");
    if ((version == 1 || version == 2) && first != std::string::npos && first > 0 &&
        text.compare(first, mark.size(), mark) == 0) {
        Check(after.version == 3, "an upgraded method does not read as version 3");
    }
    return 0;
}
