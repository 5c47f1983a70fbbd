// What every Qt program of the suite does right after its QApplication
// exists. Qt sets the whole C locale from the environment when it starts;
// the suite keeps LC_NUMERIC at "C", so that documents, registry texts and
// instrument messages always print '.' (the user's separator comes from the
// locale provider, never from the C locale or QLocale::system()).
#pragma once

#include <string>
#include <vector>

namespace tolk {

// The program's own arguments of a command line (without the program's
// name), the options that Qt's application object takes for itself left
// out ("-platform NAME", "-style NAME", "-reverse", ...), so that a program
// can check every argument of its own before Qt starts.
std::vector<std::string> ArgumentsBesideQt(int argc, char** argv);

// Whether Qt will find a display: a platform named on the command line or
// in QT_QPA_PLATFORM, or a display in DISPLAY or WAYLAND_DISPLAY. When not,
// one line on the error output that names `program` and says what to set;
// the program should then end with 1 rather than let Qt abort.
bool DisplayAvailable(const char* program, int argc, char** argv);

// Puts LC_NUMERIC back to "C" and checks that it took: false when printf
// would still not write '.'; the program should then end.
bool RestoreNumericLocale();

// RestoreNumericLocale, then Qt's message boxes and timers for library code
// (InstallQtMessageBoxes, InstallQtUiTimers). False as above.
bool PrepareQtProgram();

}  // namespace tolk
