// The command line of the local server program, as its scan takes it:
// only a switch that ends the line registers or unregisters, and every
// switch passed over is a piece of the line without a blank.
//
// Input: the command line (the arguments joined by blanks).
#include <string>

#include "TolkInstrument/LocalServer.h"
#include "fuzz/FuzzInput.h"

using tolk::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::FuzzInput input(data, size);
    const std::string line = input.RestAsText();
    const CommandLineScan scan = ScanCommandLine(line);
    if (scan.action != CommandLineScan::Serve) {
        const std::string end =
            scan.action == CommandLineScan::Register ? "regserver" : "unregserver";
        Check(line.size() > end.size(), "a registration switch has its '-' or '/'");
    }
    for (const std::string& word : scan.passedOver) {
        Check(!word.empty() && word.find(' ') == std::string::npos, "a switch is one word");
        Check(line.find(word) != std::string::npos, "a switch is a piece of the line");
    }
    return 0;
}
