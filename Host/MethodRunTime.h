// The run time a method document gives: what EnableRun takes when the host
// gives it none (0 minutes), read from the method text the host sends.
#pragma once

#include <string_view>

namespace tolk::host {

// The minutes of the element RunTime below the method's root, read as the
// suite reads its documents' numbers ('.' as the decimal point); 0 when the
// text does not load, has no such element, or gives no time above 0.
float MethodRunTime(std::string_view methodXml);

}  // namespace tolk::host
