// The one-slot mailbox through which the menu commands and the service
// dialogs hand one exchange with the pump to the status poller's thread.
//
// The slot is guarded by a mutex: a request queued before the one in the
// slot was served takes its place (the last request wins; the replaced one
// is completed as failed without going out). A request owns its packets
// until it has been served: the request packet goes with it, the reply
// packet is shared with the caller, who reads it after completion.
//
// Completion is announced through the poster (on the window thread in the
// program; without a poster on the serving thread) with the request's
// failed flag. Callers may also follow the Part of the design that polls:
// Pending() is true from queuing until the last queued request has been
// served and its completion handed over, and LastFailed() tells how the
// last served one went (a served read clears it first).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "IxtalDiagnostics/core/DiagPacket.h"

namespace ixtal {

class CommandMailbox {
public:
    using Completion = std::function<void(bool failed)>;
    using Poster = std::function<void(std::function<void()>)>;

    // A queued exchange.
    struct Request {
        int command = 0;
        bool send = false;                    // a send; otherwise a read
        std::unique_ptr<DiagPacket> request;  // of a send; none: no payload
        std::shared_ptr<DiagPacket> reply;    // of a read
        Completion done;
    };

    // Runs every completion through `poster`.
    void SetPoster(Poster poster);

    // Queues a send of `command` with `request` (none: without payload).
    void SendRequest(int command, std::unique_ptr<DiagPacket> request = nullptr,
                     Completion done = {});
    // Queues a read of `command` into `reply`.
    void ReceiveRequest(int command, std::shared_ptr<DiagPacket> reply, Completion done = {});

    bool Pending() const { return m_pending; }
    bool LastFailed() const { return m_lastFailed; }
    // The command queued or being served; 0 when the mailbox is idle.
    int PendingCommand() const { return m_pendingCommand; }

    // The serving side: takes the queued request, which is then being
    // served; none when the slot is empty.
    std::optional<Request> Take();
    // The request taken has been served. The mailbox goes idle unless
    // another request was queued meanwhile.
    void Finish(Request& request, bool failed);

private:
    void Queue(Request request);
    void Complete(Request& request, bool failed);

    mutable std::mutex m_lock;
    std::optional<Request> m_slot;
    Poster m_poster;
    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_lastFailed{false};
    std::atomic<int> m_pendingCommand{0};
};

// Queues ManualControl with the selector and values, at once (the frame's
// Seal Wash Prime and the service dialogs send through it); `done` runs once
// it has been served.
void SendManualControl(CommandMailbox& mailbox, int selector, float value1, float value2,
                       float value3, CommandMailbox::Completion done = {});

}  // namespace ixtal
