// Starting another program without a shell and without waiting for it.
#pragma once

#include <string>
#include <vector>

namespace tolk {

// The arguments of a command line as registry values hold it: blanks and
// tabs separate arguments, double quotes keep blanks inside one and are
// dropped. Nothing else has a meaning: no variable, no redirection.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts the program file `arguments[0]` with `arguments` (no path search, no
// shell) in a process group of its own, detached from this process: it is
// neither waited for nor left behind as a zombie. True when it started.
bool StartDetachedProgram(const std::vector<std::string>& arguments);

}  // namespace tolk
