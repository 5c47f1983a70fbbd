/*
 * Treats the all-digit names in /proc as processes and reads each program path from the "exe" link
 * through ProgramOf, which CurrentProgramPath also uses. The list is no atomic snapshot: processes
 * may start or end during the walk.
 */
#include "Platform/process/ProcessList.h"

#include <cctype>
#include <filesystem>
#include <string_view>

namespace tolk {

namespace {

// The kernel marks a program file replaced since the start.
constexpr std::string_view kDeleted = " (deleted)";

bool IsPid(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// The program file a /proc entry's "exe" link names.
std::string ProgramOf(const std::filesystem::path& processEntry) {
    std::error_code unreadable;
    std::string executable = std::filesystem::read_symlink(processEntry / "exe", unreadable);
    if (unreadable) return "";
    // "/opt/a (deleted)" becomes "/opt/a", the path the program was started from.
    if (executable.ends_with(kDeleted)) executable.resize(executable.size() - kDeleted.size());
    return executable;
}

}  // namespace

std::vector<ProcessInfo> ListProcesses() {
    std::vector<ProcessInfo> processes;
    std::error_code error;
    std::filesystem::directory_iterator entry("/proc", error);
    // A failure to open or advance ends the loop without throwing, keeping what was gathered.
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Also protects std::stol below, which would throw on a name such as "self".
        if (!IsPid(name)) continue;
        std::string executable = ProgramOf(entry->path());
        if (executable.empty()) continue;
        processes.push_back({static_cast<pid_t>(std::stol(name)), std::move(executable)});
    }
    return processes;
}

std::string CurrentProgramPath() {
    return ProgramOf("/proc/self");
}

}  // namespace tolk
