#include "Platform/process/ThreadStates.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tolk {

namespace {

struct ThreadStat {
    char state = '?';
    unsigned long long ticks = 0;  // user and system time, in clock ticks
};

// /proc/<pid>/task/<tid>/stat: the fields after the command name, which is in
// parentheses and may itself hold any character, start with the state; the
// user and system times are the 12th and 13th of them.
ThreadStat ReadThreadStat(const std::filesystem::path& stat) {
    std::ifstream in(stat);
    std::string line;
    ThreadStat result;
    if (!std::getline(in, line)) return result;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return result;
    std::istringstream fields(line.substr(close + 1));
    std::string skipped;
    fields >> result.state;
    for (int field = 0; field < 10; ++field) fields >> skipped;
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (fields >> user >> system) result.ticks = user + system;
    return result;
}

}  // namespace

ThreadWork ReadThreadWork(pid_t pid, std::initializer_list<pid_t> ignored) {
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    ThreadWork work;
    unsigned long long ticks = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string name = task.path().filename().string();
        const auto tid = static_cast<pid_t>(std::stol(name));
        if (std::find(ignored.begin(), ignored.end(), tid) != ignored.end()) continue;
        const ThreadStat stat = ReadThreadStat(task.path() / "stat");
        if (stat.state == 'R' || stat.state == 'D') work.busy = true;
        ticks += stat.ticks;
    }
    if (ticksPerSecond > 0) {
        work.used = std::chrono::nanoseconds(ticks * (1'000'000'000ULL / ticksPerSecond));
    }
    return work;
}

}  // namespace tolk
