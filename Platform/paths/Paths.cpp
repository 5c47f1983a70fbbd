/*
 * Derives the suite's locations from environment variables, read anew at each call, and handles
 * paths purely as text except in FindOnPath and ModuleFileOf, which ask the system. An unset
 * variable counts as an empty one throughout. JoinPath builds the paths for the others.
 */
#include "Platform/paths/Paths.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "Platform/text/Format.h"

namespace tolk {

namespace {
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsControl(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
    // letters would count as control characters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}
}  // namespace

std::string TolkHome() {
    std::string home = Env("TOLK_HOME");
    if (!home.empty()) return home;
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty()) data = JoinPath(Env("HOME"), ".local/share");
    return JoinPath(data, "tolkware");
}

std::string RegistryFilePath() {
    std::string path = Env("TOLK_REGISTRY");
    return path.empty() ? JoinPath(TolkHome(), "registry.reg") : path;
}

std::string IpcNamespace() {
    return Env("TOLK_IPC_NAMESPACE");
}

std::string ModuleFileOf(const void* address) {
    Dl_info module{};
    if (::dladdr(address, &module) == 0 || module.dli_fname == nullptr) return {};
    return module.dli_fname;
}

std::string FindOnPath(const std::string& name) {
    std::stringstream folders(Env("PATH"));
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry is skipped too, and must be tested before its first character is read.
        if (folder.empty() || folder[0] != '/') continue;
        std::string file = JoinPath(folder, name);
        if (::access(file.c_str(), X_OK) == 0) return file;
    }
    return {};
}

std::string JoinPath(const std::string& a, const std::string& b) {
    // An empty part adds no slash, so a relative path doesn't become absolute.
    if (a.empty()) return b;
    if (b.empty()) return a;
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    if (aSlash && bSlash) return a + b.substr(1);
    if (aSlash || bSlash) return a + b;
    return a + "/" + b;
}

size_t FindHtmlComponent(const std::string& path) {
    // Searches from the end: for "/opt/Tolk/HTML/Zolan", end 20 gives "Zolan" (slash 14), then end
    // 14 gives "HTML" (slash 9), so 9 is returned.
    size_t end = path.size();
    while (end > 0) {
        size_t slash = path.rfind('/', end - 1);
        size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (end - start == 4 && EqualsNoCase(path.substr(start, 4), "html")) return slash;
        if (slash == std::string::npos) break;
        end = slash;
    }
    return std::string::npos;
}

bool IsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || IsControl(c)) return false;
    }
    return true;
}

std::string SanitizeName(const std::string& name) {
    std::string result;
    for (char c : name) {
        if (c == '/' || c == '\\' || IsControl(c)) continue;
        result += c;
    }
    // Runs last because dropping a separator can create a pair: "./." becomes "..", then empty. An
    // odd dot stays, so "..." ends as ".", which IsSafeName refuses.
    for (size_t pos; (pos = result.find("..")) != std::string::npos;) result.erase(pos, 2);
    return result;
}

}  // namespace tolk
