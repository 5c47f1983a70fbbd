#include "TolkCommon/bus/BusLoss.h"

#include <atomic>

#include "Platform/process/ProcessState.h"

namespace {

std::atomic<bool> g_lost{false};
// The settle wait of the loss under way has been claimed.
std::atomic<bool> g_settleClaimed{false};

const tolk::ProcessStateReset g_forgetLoss([] {
    g_lost = false;
    g_settleClaimed = false;
});

}  // namespace

void BusLoss::NoteExchange(bool passed) {
    if (!passed) {
        g_lost = true;
        return;
    }
    g_lost = false;
    g_settleClaimed = false;
}

bool BusLoss::ClaimSettleWait() {
    if (!g_lost) return true;
    return !g_settleClaimed.exchange(true);
}
