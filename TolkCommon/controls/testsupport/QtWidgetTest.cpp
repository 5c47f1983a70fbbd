/*
 * Gives widget tests a fixed look, a list of steps to run before the application exists, and a
 * fixture that ties Qt's event loop to the virtual clock. SetUp puts VirtualUiTimers on the clock
 * that TolkTest made, so the base class comes first there and last in TearDown.
 */
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <vector>

namespace tolk::testing {

void UseFixedLook(QApplication& application) {
    application.setStyle(QStyleFactory::create("Fusion"));
    QFont font("DejaVu Sans");
    font.setPointSize(9);
    font.setHintingPreference(QFont::PreferFullHinting);
    application.setFont(font);
    // Asked of the style set above, so the order of these calls matters.
    application.setPalette(application.style()->standardPalette());
}

namespace {

std::vector<void (*)()>& StepsBeforeApplication() {
    // Built on first use, so a static BeforeApplication in another source file can register during
    // static initialization, whatever order the files are initialized in.
    static std::vector<void (*)()> steps;
    return steps;
}

}  // namespace

BeforeApplication::BeforeApplication(void (*step)()) {
    StepsBeforeApplication().push_back(step);
}

void BeforeApplication::RunAll() {
    for (auto* step : StepsBeforeApplication()) step();
}

void QtWidgetTest::SetUp() {
    TolkTest::SetUp();
    m_timers = std::make_unique<VirtualUiTimers>(Clock());
}

void QtWidgetTest::TearDown() {
    m_timers.reset();
    ProcessEvents();
    TolkTest::TearDown();
}

void QtWidgetTest::ShowActive(QWidget* widget) {
    QWidget* window = widget->window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ProcessEvents();
}

void QtWidgetTest::ProcessEvents() {
    QCoreApplication::processEvents();
}

void QtWidgetTest::RunUntil(const std::function<bool()>& done, tolk::Clock::Duration limit) {
    AdvanceUntil(
        [&] {
            // Events go first, so that `done` sees the effect of what was posted up to this step.
            ProcessEvents();
            return done();
        },
        limit);
}

}  // namespace tolk::testing
