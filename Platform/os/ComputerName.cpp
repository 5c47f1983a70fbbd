/*
 * Passes gethostname one byte less than the zeroed buffer, so the text stays terminated.
 */
#include "Platform/os/ComputerName.h"

#include <unistd.h>

#include <climits>

namespace tolk {

std::string ComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace tolk
