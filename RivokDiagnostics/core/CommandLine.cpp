/*
 * Sorts the program's arguments into flags and the first one it does not know, and supplies the
 * usage text. Parsing prints nothing and does not exit; the caller acts on the returned struct.
 */
#include "RivokDiagnostics/core/CommandLine.h"

namespace rivok {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--set-service-code") {
            line.setServiceCode = true;
        } else if (argument.find_first_not_of(" \t") != std::string::npos &&
                   line.badArgument.empty()) {
            // Later unknown arguments do not replace the first, and parsing goes on: "x --help y"
            // gives badArgument "x" with help set as well.
            line.badArgument = argument;
        }
    }
    return line;
}

const char* UsageText() {
    return "Usage: RivokDiagnostics [--help | --set-service-code]\n"
           "Watches and drives the Rivok organizer of the configured system (Vordel_1) over\n"
           "Ethernet. --set-service-code reads a new service code from standard input and\n"
           "stores its salted hash in the registry.\n"
           "\n"
           "Exit codes: 0 ended, 1 the windows cannot start or the code cannot be stored,\n"
           "2 bad argument or empty code.\n";
}

}  // namespace rivok
