// What every Qt program of the suite does right after its QApplication
// exists. Qt sets the whole C locale from the environment when it starts;
// the suite keeps LC_NUMERIC at "C", so that documents, registry texts and
// instrument messages always print '.' (the user's separator comes from the
// locale provider, never from the C locale or QLocale::system()).
#pragma once

namespace tolk {

// Puts LC_NUMERIC back to "C" and checks that it took: false when printf
// would still not write '.'; the program should then end.
bool RestoreNumericLocale();

// RestoreNumericLocale, then Qt's message boxes and timers for library code
// (InstallQtMessageBoxes, InstallQtUiTimers). False as above.
bool PrepareQtProgram();

}  // namespace tolk
