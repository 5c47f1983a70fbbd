/*
 * One handler serves all three signals: depending on two process-wide flags, it either records the
 * signal for a running poll loop to find or restores the default action and raises it again.
 */
#include "Host/HostInterrupt.h"

#include <csignal>

namespace tolk::host {

namespace {

volatile std::sig_atomic_t g_runUnderWay = 0;
// Stays set after the run, because the exit code 128 + N is computed from it later.
volatile std::sig_atomic_t g_interrupted = 0;  // the signal, once one came

void OnInterrupt(int signal) {
    if (g_runUnderWay != 0 && g_interrupted == 0) {
        g_interrupted = signal;
        return;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int RunInterruption() {
    return g_interrupted;
}

RunUnderWay::RunUnderWay() {
    g_runUnderWay = 1;
}

RunUnderWay::~RunUnderWay() {
    g_runUnderWay = 0;
}

}  // namespace tolk::host
