// Runs calls that other threads post on the thread that made this object,
// from its event loop, in the order they came, as a queued
// QMetaObject::invokeMethod does; calls still waiting when it ends are
// dropped. What a thread did before it posted a call happens before the
// call, also for ThreadSanitizer, which cannot see the ordering inside Qt.
#pragma once

#include <QObject>
#include <functional>

namespace tolk {

class QueuedCalls : public QObject {
public:
    QueuedCalls() = default;

    // From any thread.
    void Post(std::function<void()> call);

protected:
    bool event(QEvent* event) override;
};

}  // namespace tolk
