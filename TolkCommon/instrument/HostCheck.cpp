// Which host runs the suite (asked by the documents and by the module
// objects, each with caches of their own), and what a method name means to
// it.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

#include "Platform/process/ProcessState.h"
#include "TolkCommon/instrument/InstrumentDocument.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"
#include "TolkCommon/services/ProcessCheck.h"

namespace {

constexpr char kOrvaneProgram[] = "Hollin.exe";
constexpr char kQuiskProgram[] = "QuiskServer.exe";

// One cache per host and asker.
std::mutex g_cacheLock;
std::optional<bool> g_documentOrvane;
std::optional<bool> g_documentQuisk;
std::optional<bool> g_objectOrvane;
std::optional<bool> g_objectQuisk;

const tolk::ProcessStateReset g_forgetCaches([] {
    std::lock_guard hold(g_cacheLock);
    g_documentOrvane.reset();
    g_documentQuisk.reset();
    g_objectOrvane.reset();
    g_objectQuisk.reset();
});

bool CachedProcessCheck(std::optional<bool>& cache, const char* program, bool refresh) {
    std::lock_guard hold(g_cacheLock);
    if (refresh || !cache) cache = IsProcessRunning(program, true) != 0;
    return *cache;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

bool InstrumentDocument::IsOrvane(bool refresh) {
    return CachedProcessCheck(g_documentOrvane, kOrvaneProgram, refresh);
}

bool InstrumentDocument::IsQuisk(bool refresh) {
    return CachedProcessCheck(g_documentQuisk, kQuiskProgram, refresh);
}

// The module object keeps caches of its own.
bool InstrumentObjectCommon::IsOrvane(bool refresh) {
    return CachedProcessCheck(g_objectOrvane, kOrvaneProgram, refresh);
}

bool InstrumentObjectCommon::IsQuisk(bool refresh) {
    return CachedProcessCheck(g_objectQuisk, kQuiskProgram, refresh);
}

bool InstrumentDocument::IsNewMethod(std::string& name, int) {
    std::string upper = Upper(name);
    if (upper.empty()) return true;
    if (!IsOrvane(false)) return upper == "UNTITLED";
    size_t dot = upper.rfind('.');
    if (dot != std::string::npos && dot != 0) upper.erase(dot);
    size_t slash = upper.find_last_of("\\/");
    if (slash != std::string::npos && slash != 0) upper.erase(0, slash + 1);
    return upper == "UNTITLED" || upper == "DEFAULT";
}
