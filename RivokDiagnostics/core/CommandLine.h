// The command line of the Rivok diagnostics program:
//
//   RivokDiagnostics [--help | --set-service-code]
//
// The pump-system server starts it without an argument; the program reads
// everything it needs from the registry. --set-service-code reads a new
// service code from standard input (one line) and stores a fresh salt and
// hash of it (ServiceCode.h). Exit codes: 0 when the program ended (Exit,
// or the window closed), after --help and after a stored code; 1 when the
// windows cannot start or the code cannot be stored; 2 for any other
// argument, or an empty code (one line on the error output).
#pragma once

#include <string>
#include <vector>

namespace rivok {

inline constexpr char kProgramName[] = "RivokDiagnostics";

struct CommandLine {
    bool help = false;
    bool setServiceCode = false;
    // The first argument that is none of the above; empty when all are.
    // Blank arguments count as none.
    std::string badArgument;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text of --help.
const char* UsageText();

}  // namespace rivok
