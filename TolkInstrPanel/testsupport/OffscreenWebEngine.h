// What a program that shows a web page without a display needs before its
// QApplication exists: the "app:" scheme, no GPU and, when it runs as root
// (a container), no sandbox for the engine's processes, which refuses to
// start as root otherwise.
#pragma once

namespace tolk::testing {

void PrepareOffscreenWebEngine();

}  // namespace tolk::testing
