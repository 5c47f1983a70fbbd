#include "TolkCommon/controls/QueuedCalls.h"

#include <QCoreApplication>
#include <QEvent>

#include "Platform/thread/ThreadSanitizer.h"

namespace tolk {

namespace {

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Made on the posting thread; run and deleted on the receiving one (or
// deleted there unrun), after the hand-off is taken: before even its type
// is read.
class CallEvent : public QEvent {
public:
    explicit CallEvent(std::function<void()> call) : QEvent(kCallEvent), m_call(std::move(call)) {
        HandOffRelease(this);
    }
    ~CallEvent() override { HandOffAcquire(this); }

    void Run() { m_call(); }

private:
    std::function<void()> m_call;
};

}  // namespace

void QueuedCalls::Post(std::function<void()> call) {
    QCoreApplication::postEvent(this, new CallEvent(std::move(call)));
}

bool QueuedCalls::event(QEvent* event) {
    HandOffAcquire(event);
    if (event->type() != kCallEvent) return QObject::event(event);
    static_cast<CallEvent*>(event)->Run();
    return true;
}

}  // namespace tolk
