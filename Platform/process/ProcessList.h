// The processes running on this machine, as far as the calling user may see
// them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tolk {

struct ProcessInfo {
    pid_t pid;
    // The absolute path of the program file the process runs.
    std::string executable;
};

// Every process whose program file the calling user may read; others are
// left out.
std::vector<ProcessInfo> ListProcesses();

// The absolute path of the calling process's program file.
std::string CurrentProgramPath();

}  // namespace tolk
