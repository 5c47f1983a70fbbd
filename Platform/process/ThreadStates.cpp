#include "Platform/process/ThreadStates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace tolk {

namespace {

// The state letter of /proc/<pid>/task/<tid>/stat: the first field after the
// command name, which is in parentheses and may itself hold any character.
char ThreadState(const std::filesystem::path& stat) {
    std::ifstream in(stat);
    std::string line;
    if (!std::getline(in, line)) return '?';
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

}  // namespace

bool AnyThreadBusy(pid_t pid, std::initializer_list<pid_t> ignored) {
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string name = task.path().filename().string();
        const auto tid = static_cast<pid_t>(std::stol(name));
        if (std::find(ignored.begin(), ignored.end(), tid) != ignored.end()) continue;
        const char state = ThreadState(task.path() / "stat");
        if (state == 'R' || state == 'D') return true;
    }
    return false;
}

}  // namespace tolk
