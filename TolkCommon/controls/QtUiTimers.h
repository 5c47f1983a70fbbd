// Qt's timers behind the UI timers of library code (Platform/ui/UiTimer.h).
#pragma once

namespace tolk {

// Makes every later UI timer a QTimer of the calling (GUI) thread.
void InstallQtUiTimers();

}  // namespace tolk
