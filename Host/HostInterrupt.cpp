#include "Host/HostInterrupt.h"

#include <csignal>

namespace tolk::host {

namespace {

volatile std::sig_atomic_t g_runUnderWay = 0;
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int signal) {
    if (g_runUnderWay != 0 && g_interrupted == 0) {
        g_interrupted = 1;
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
    sigaction(SIGINT, &action, nullptr);
}

bool RunInterrupted() {
    return g_interrupted != 0;
}

RunUnderWay::RunUnderWay() {
    g_runUnderWay = 1;
}

RunUnderWay::~RunUnderWay() {
    g_runUnderWay = 0;
}

}  // namespace tolk::host
