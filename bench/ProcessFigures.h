// What /proc tells of a process: its CPU time (its resident memory is
// BenchHome.h's ResidentMegabytes).
#pragma once

#include <sys/types.h>

namespace bench {

// The CPU time (user and system) that process `pid` has used so far.
double CpuSeconds(pid_t pid);

}  // namespace bench
