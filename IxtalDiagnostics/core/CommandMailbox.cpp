/*
 * Passes one request at a time from the callers to the serving thread. Queue fills the slot, Take
 * empties it, and Finish announces the result and then clears the pending state. The lock covers
 * only the slot and the poster, never a completion.
 */
#include "IxtalDiagnostics/core/CommandMailbox.h"

#include <utility>

#include "IxtalDiagnostics/core/DiagPackets.h"

namespace ixtal {

void CommandMailbox::SetPoster(Poster poster) {
    std::lock_guard guard(m_lock);
    m_poster = std::move(poster);
}

void CommandMailbox::SendRequest(int command, std::unique_ptr<DiagPacket> request,
                                 Completion done) {
    Queue({command, true, std::move(request), nullptr, std::move(done)});
}

void CommandMailbox::ReceiveRequest(int command, std::shared_ptr<DiagPacket> reply,
                                    Completion done) {
    Queue({command, false, nullptr, std::move(reply), std::move(done)});
}

void CommandMailbox::Queue(Request request) {
    std::optional<Request> replaced;
    {
        std::lock_guard guard(m_lock);
        // Swapped under the lock, so each request is either taken or replaced, not both.
        replaced = std::exchange(m_slot, std::move(request));
        m_pendingCommand = m_slot->command;
        m_pending = true;
    }
    // Completed after the lock is released: Complete locks the same non-recursive mutex, and a
    // completion may queue again.
    if (replaced) Complete(*replaced, true);
}

std::optional<CommandMailbox::Request> CommandMailbox::Take() {
    std::lock_guard guard(m_lock);
    // The pending state stays set, as the request is still to be served.
    return std::exchange(m_slot, std::nullopt);
}

void CommandMailbox::Finish(Request& request, bool failed) {
    if (!request.send) m_lastFailed = false;
    if (failed) m_lastFailed = true;
    // The completion is handed over first, so that whoever sees the mailbox
    // idle finds it already posted.
    Complete(request, failed);
    std::lock_guard guard(m_lock);
    // A request queued during serving has already set its own command, which must not be cleared.
    if (!m_slot) {
        m_pendingCommand = 0;
        m_pending = false;
    }
}

void CommandMailbox::Complete(Request& request, bool failed) {
    if (!request.done) return;
    Poster poster;
    {
        std::lock_guard guard(m_lock);
        // Copied so that it can be called without the lock.
        poster = m_poster;
    }
    auto done = [done = std::move(request.done), failed] { done(failed); };
    if (poster) {
        poster(std::move(done));
    } else {
        done();
    }
}

void SendManualControl(CommandMailbox& mailbox, int selector, float value1, float value2,
                       float value3, CommandMailbox::Completion done) {
    mailbox.SendRequest(IxtalCommand::ManualControl,
                        std::make_unique<ManualControlPacket>(selector, value1, value2, value3),
                        std::move(done));
}

}  // namespace ixtal
