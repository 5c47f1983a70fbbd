// The command line of the Ixtal diagnostics program:
//
//   IxtalDiagnostics [-Vordel<N>]...
//
// The pump-system server starts it with " -Vordel<N>" (N the pump number, 1
// to 4); the program takes the pump from the first of "Vordel1" to
// "Vordel4" found anywhere in its command line. Exit codes: 0 when the
// program ended (also when no pump is configured) and after --help, 1 when
// the program cannot start its windows, 2 for an argument that names no
// pump (one line on the error output).
#pragma once

#include <string>
#include <vector>

namespace ixtal {

inline constexpr char kProgramName[] = "IxtalDiagnostics";

struct CommandLine {
    bool help = false;
    // The arguments joined with blanks, as the pump is looked for in them.
    std::string text;
    // The first argument that names no pump; empty when all do.
    std::string badArgument;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text of --help.
const char* UsageText();

}  // namespace ixtal
