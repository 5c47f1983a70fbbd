// The name of this machine, as the suite shows it to the host and the
// instruments.
#pragma once

#include <string>

namespace tolk {

// The machine's host name; empty when it cannot be read.
std::string ComputerName();

}  // namespace tolk
