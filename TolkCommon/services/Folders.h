// The folders and file names of the installation, derived from the model
// identifier and the root folder: the per-product XML folder, the temporary
// folder, default document and style-sheet names, the alarm log name, the
// console help and the library's version.
#pragma once

#include <string>

// The library's version "major.minor.build"; `majorMinor` receives
// "major.minor" and `build` the build number when given.
std::string GetVersionString(std::string& version, std::string* majorMinor = nullptr,
                             std::string* build = nullptr);

// Fills `path` with the XML folder "<root>/<model id>"; true when that
// folder exists. Without a model id `path` is emptied; when the root cannot
// be read `path` is left as it is; both give false.
bool GetXMLPath(std::string& path);

// Fills `path` with the temporary folder (registry value `Temp`, written
// back with the default "<installation folder>/temp" when missing) and makes
// the folder. False when the key cannot be opened, the value cannot be read
// or written, or the folder cannot be made; `path` then holds the default or
// the value. With an empty root folder there is no default: only a set
// `Temp` is used, and without one `path` is emptied and false returned.
bool GetHalvorTempPath(std::string& path);

// Reads the registry value `AlarmLogFile` into `name`; when it is missing,
// writes `name` (the caller's default) as the value. Whether the registry
// answered.
bool GetAlarmLogName(std::string& name);

// Fills `name` with "<model name>-<type>-<state>[.xml]", each name cut to 16
// characters; the state is "~Current" for the types "Config" and
// "StatusDetail", otherwise "Default". Without a model id `name` is emptied
// and the result is false.
bool GetDefaultXMLFileName(std::string& name, const char* documentType, bool withExtension,
                           bool unused = false);
// Fills `name` with "<model name>-<type>-r100.xsl" likewise.
bool GetXSLFileName(std::string& name, const char* documentType);

// Copies the help file from the XML folder's culture folder into the
// installation's help folder when it is newer there.
void CopyLatestConsoleHelp(const char* helpFile);
