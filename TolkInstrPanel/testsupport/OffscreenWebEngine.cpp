/*
 * Prepares the process for the web engine; variables already set in the environment win, since
 * setenv is told not to overwrite.
 */
#include "TolkInstrPanel/testsupport/OffscreenWebEngine.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>

#include "TolkInstrPanel/HtmlControlPanel.h"

namespace tolk::testing {

void PrepareOffscreenWebEngine() {
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RegisterPanelScheme();
}

}  // namespace tolk::testing
