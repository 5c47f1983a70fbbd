#include "Platform/clock/EnvironmentClock.h"

#include <cstdlib>
#include <cstring>

#include "Platform/clock/VirtualClock.h"

namespace tolk {

bool UseClockOfEnvironment() {
    static const bool joined = [] {
        const char* wanted = std::getenv("TOLK_VIRTUAL_CLOCK");
        if (!wanted || std::strcmp(wanted, "namespace") != 0) return false;
        // Kept for the life of the process: its threads may wait on it to the end.
        static auto* clock = new VirtualClock(VirtualClock::Sharing::Namespace);
        static auto* installed = new ScopedClock(*clock);
        (void)installed;
        return true;
    }();
    return joined;
}

}  // namespace tolk
