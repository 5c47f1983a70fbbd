/*
 * Holds the mutex only to swap or copy the receiver, so a Report already under way may still call
 * a receiver that Set has just replaced.
 */
#include "Platform/os/ReportHook.h"

#include <cstdio>

namespace tolk {

ReportReceiver ReportHook::Set(ReportReceiver receiver) {
    std::lock_guard lock(m_mutex);
    std::swap(m_receiver, receiver);
    return receiver;
}

void ReportHook::Report(const std::string& message) {
    ReportReceiver receiver;
    {
        std::lock_guard lock(m_mutex);
        receiver = m_receiver;
    }
    if (!receiver || m_toStderr == Stderr::Always) std::fprintf(stderr, "%s\n", message.c_str());
    if (receiver) receiver(message);
}

}  // namespace tolk
