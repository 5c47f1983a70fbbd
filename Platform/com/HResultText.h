// The suite's one table of HRESULT names and short texts, for the messages a
// user reads: "0x800401F3 CO_E_CLASSSTRING: the class is not registered; run
// scripts/install.sh".
#pragma once

#include <string>

#include "Platform/com/HResult.h"

namespace tolk {

// The code in hex, then its name and text when the table knows it.
std::string DescribeHResult(HRESULT hr);

}  // namespace tolk
