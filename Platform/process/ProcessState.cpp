#include "Platform/process/ProcessState.h"

#include <mutex>
#include <vector>

namespace tolk {

namespace {

struct Registered {
    std::mutex lock;
    std::vector<ProcessStateReset::Forget> forgets;
};

// Made on first use: registrations come from static objects of other
// libraries, in any order.
Registered& TheRegistered() {
    static Registered* registered = new Registered;
    return *registered;
}

}  // namespace

ProcessStateReset::ProcessStateReset(Forget forget) {
    Registered& registered = TheRegistered();
    std::lock_guard guard(registered.lock);
    registered.forgets.push_back(forget);
}

void ResetProcessState() {
    std::vector<ProcessStateReset::Forget> forgets;
    {
        Registered& registered = TheRegistered();
        std::lock_guard guard(registered.lock);
        forgets = registered.forgets;
    }
    // Forgetting one state may set up another again (dropping a connection
    // logs), so a second round forgets what the first made.
    for (int round = 0; round < 2; ++round) {
        for (auto it = forgets.rbegin(); it != forgets.rend(); ++it) (*it)();
    }
}

}  // namespace tolk
