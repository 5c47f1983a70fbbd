#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace tolk::testing {

void UseFixedLook(QApplication& application) {
    application.setStyle(QStyleFactory::create("Fusion"));
    QFont font("DejaVu Sans");
    font.setPointSize(9);
    font.setHintingPreference(QFont::PreferFullHinting);
    application.setFont(font);
    application.setPalette(application.style()->standardPalette());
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

}  // namespace tolk::testing
