/*
 * Checks the arguments and joins them into one text, without printing or exiting; the caller acts
 * on the result.
 */
#include "IxtalDiagnostics/core/CommandLine.h"

#include "IxtalDiagnostics/core/PumpConfiguration.h"

namespace ixtal {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (RequestedPump(argument) == 0 && line.badArgument.empty()) {
            // Only the first bad argument is kept; parsing goes on, so a later help switch is
            // still seen.
            line.badArgument = argument;
        }
        // A blank goes between arguments, not before the first.
        line.text += (line.text.empty() ? "" : " ") + argument;
    }
    return line;
}

const char* UsageText() {
    return "Usage: IxtalDiagnostics [-Vordel<N>]\n"
           "Watches and drives one of the configured Ixtal pumps over Ethernet: pump N (1 to 4)\n"
           "when it is present, else the next present one.\n"
           "\n"
           "Exit codes: 0 ended (also when no pump is configured), 1 the windows cannot start,\n"
           "2 bad argument.\n";
}

}  // namespace ixtal
