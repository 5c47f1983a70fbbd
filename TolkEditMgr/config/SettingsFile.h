// The console's settings file, "TessanSettings.xml" in the "Settings"
// folder that stands where the root folder's "html" folder is (root
// "/opt/tolk/html" gives "/opt/tolk/Settings/TessanSettings.xml"). The
// console keeps the layout of its system form there; once the pump systems'
// configuration changed, that layout no longer fits and is dropped.
#pragma once

#include <string>

// The settings file of the root folder `rootFolder`; empty when the root
// has no component named html (in any case).
std::string SettingsFilePath(const std::string& rootFolder);

// Removes "//Settings/Forms/System_none/Config" from the settings file of
// the root folder that "HTMLDirectory" below "Software\Halvor\Instruments"
// names (read without writing it) and saves the file in place. A missing
// value, file or element changes nothing and is no error.
void UpdateSettingsFile();
