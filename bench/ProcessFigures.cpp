/*
 * Reads a process's CPU time and context switches from /proc by listing its threads and summing
 * over them. The figures are running totals, so a caller takes two readings and subtracts.
 */
#include "bench/ProcessFigures.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

namespace {

// The first field of a thread's "schedstat": nanoseconds on a processor.
double CpuSecondsOfThread(const std::filesystem::path& task) {
    std::ifstream in(task / "schedstat");
    // Stays 0 when the thread has ended and its file cannot be read.
    double nanoseconds = 0;
    in >> nanoseconds;
    return nanoseconds / 1e9;
}

// The voluntary and involuntary context switches of a thread's "status".
uint64_t SwitchesOfThread(const std::filesystem::path& task) {
    std::ifstream in(task / "status");
    uint64_t switches = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(0, colon);
        // Whole names are compared, since "nonvoluntary_ctxt_switches" contains the other name;
        // stoull skips the blank after the colon.
        if (name == "voluntary_ctxt_switches" || name == "nonvoluntary_ctxt_switches")
            switches += std::stoull(line.substr(colon + 1));
    }
    return switches;
}

}  // namespace

ThreadFigures FiguresOfThreads(pid_t pid) {
    ThreadFigures figures;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // Only threads alive at this moment are counted.
    for (const pid_t thread : ThreadsOf(pid)) {
        figures.cpuSeconds += CpuSecondsOfThread(tasks / std::to_string(thread));
        figures.switches += SwitchesOfThread(tasks / std::to_string(thread));
    }
    return figures;
}

std::vector<pid_t> ThreadsOf(pid_t pid) {
    std::vector<pid_t> threads;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // With the error code, a process that is gone gives an empty list instead of an exception, and
    // so zero figures above.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
        threads.push_back(static_cast<pid_t>(std::stol(task.path().filename().string())));
    return threads;
}

}  // namespace bench
