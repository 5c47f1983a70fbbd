/*
 * Backs the UiTimer interface with QTimer: the installed maker wraps each callback in a timer of
 * its own. As with any QTimer, the thread that creates one needs a running Qt event loop for the
 * callback to fire.
 */
#include "TolkCommon/controls/QtUiTimers.h"

#include <QTimer>
#include <chrono>
#include <memory>

#include "Platform/ui/UiTimer.h"

namespace tolk {

namespace {

class QtUiTimer final : public UiTimer {
public:
    explicit QtUiTimer(std::function<void()> callback) {
        QObject::connect(&m_timer, &QTimer::timeout, std::move(callback));
    }
    void Start(Clock::Duration interval, bool singleShot) override {
        m_timer.setSingleShot(singleShot);
        // Rounding up keeps a fraction of a millisecond from becoming 0, which would fire at once.
        m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(interval));
    }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

}  // namespace

void InstallQtUiTimers() {
    SetUiTimerMaker([](std::function<void()> callback) -> std::unique_ptr<UiTimer> {
        return std::make_unique<QtUiTimer>(std::move(callback));
    });
}

}  // namespace tolk
