// Where the suite keeps its machine-wide data, and path helpers.
#pragma once

#include <string>

namespace tolk {

// $TOLK_HOME, else ${XDG_DATA_HOME:-$HOME/.local/share}/tolkware.
std::string TolkHome();
// $TOLK_REGISTRY, else $TOLK_HOME/registry.reg.
std::string RegistryFilePath();
// $TOLK_IPC_NAMESPACE, or empty: the prefix of every named object.
std::string IpcNamespace();

// The file of the shared library or program that holds `address`, as it was
// loaded (empty when none does): how a library finds the programs installed
// beside it.
std::string ModuleFileOf(const void* address);

// Joins two path parts with exactly one '/' between them.
std::string JoinPath(const std::string& a, const std::string& b);

// The program file `name` as an absolute path: the first folder of PATH
// that holds it executable (relative folders of PATH are passed over);
// empty when none does.
std::string FindOnPath(const std::string& name);

// Where a path names its "HTML" folder: the offset of the '/' before the
// last component named html in any case ("/opt/Tolk/HTML/Zolan" gives 9),
// or npos when no component is named so or it has no '/' before it.
size_t FindHtmlComponent(const std::string& path);

// True for a name that may become one component of a path or of a named
// object: not empty, no '/', '\\', no "..", no control character.
bool IsSafeName(const std::string& name);
// The name with separators, ".." and control characters removed.
std::string SanitizeName(const std::string& name);

}  // namespace tolk
