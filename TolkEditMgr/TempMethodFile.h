// The temporary method file through which Modify hands the method to the
// outside Launch program and takes it back: "Zolan/TempMethod.xml" in the
// root folder ("HTMLDirectory" below "Software\Halvor\Instruments", read as
// it stands, never written). Each Modify overwrites it; it stays between
// runs. Without a root folder there is no file: nothing is written or
// read. Without Qt.
#pragma once

#include <string>

class ZolanMethod;

inline constexpr const char* kTempMethodFileName = "TempMethod.xml";

// The file's path; empty when the root folder is empty.
std::string TempMethodFilePath();

// With `save`, writes the method's whole document to the file; otherwise
// loads the file into the method's document, in place. A file that does not
// parse, or whose root element is no "ZolanMethod", leaves the method as it
// was. Returns false when there is no file to use (no root folder); throws
// ComError when the file cannot be written or holds no method.
bool TempMethodFile(ZolanMethod& method, bool save);
