#include "Platform/paths/Paths.h"

#include <cstdlib>

namespace tolk {

namespace {
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsControl(char c) {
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

std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    if (aSlash && bSlash) return a + b.substr(1);
    if (aSlash || bSlash) return a + b;
    return a + "/" + b;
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
    for (size_t pos; (pos = result.find("..")) != std::string::npos;) result.erase(pos, 2);
    return result;
}

}  // namespace tolk
