// Starting another program without a shell and without waiting for it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace tolk {

// The arguments of a command line as registry values hold it: blanks and
// tabs separate arguments, double quotes keep blanks inside one and are
// dropped. Nothing else has a meaning: no variable, no redirection.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts the program file `arguments[0]` with `arguments` (no path search, no
// shell) in a process group of its own, detached from this process: it is
// neither waited for nor left behind as a zombie. With a `workingDirectory`
// the program starts in that folder; this process keeps its own. True when
// it started (false also for a folder it cannot enter). With `error`, the
// reason of a failure lands there as an errno code of the generic category
// (that of the failed exec, chdir or fork: ENOENT for a missing program,
// ENOEXEC, E2BIG, ...); it is cleared when the program started. While a
// ScopedProgramStarter lives, its starter answers instead.
bool StartDetachedProgram(const std::vector<std::string>& arguments,
                          const std::string& workingDirectory = {},
                          std::error_code* error = nullptr);
// The same, always for real: what a ScopedProgramStarter stands in for is the
// suite starting programs on its own, not the platform starting servers.
// With `group`, the id of the program's process group lands there (the
// program and what it starts, until one of them leaves it), for a caller
// that may have to end it.
bool LaunchDetachedProgram(const std::vector<std::string>& arguments,
                           const std::string& workingDirectory = {},
                           std::error_code* error = nullptr, pid_t* group = nullptr);

// Takes the place of starting programs for the whole process while it lives,
// so that tests see what would be started. A Starter answers whether the
// program started (a false reports EIO to a caller that asks why); a
// ReportingStarter answers the reason of a failure itself, an empty code
// when the program started.
class ScopedProgramStarter {
public:
    using Starter = std::function<bool(const std::vector<std::string>& arguments,
                                       const std::string& workingDirectory)>;
    using ReportingStarter = std::function<std::error_code(
        const std::vector<std::string>& arguments, const std::string& workingDirectory)>;
    explicit ScopedProgramStarter(Starter starter);
    explicit ScopedProgramStarter(ReportingStarter starter);
    ~ScopedProgramStarter();
    ScopedProgramStarter(const ScopedProgramStarter&) = delete;
    ScopedProgramStarter& operator=(const ScopedProgramStarter&) = delete;

private:
    ReportingStarter m_previous;
};

}  // namespace tolk
