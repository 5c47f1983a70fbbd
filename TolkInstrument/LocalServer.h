// The body of the local server program TolkInstrument: the command line
// that registers or unregisters the class, the registration of the class
// object, and the main loop that takes the clients' calls while the run flag
// is set.
//
// The command line is scanned as one text (the arguments after the program
// path joined by blanks): a switch starts right after any '-' or '/', and
// the rest of the line from there is compared without regard to case with
// "UnregServer", then "RegServer"; so a registration switch must end the
// line. The first match decides; any other switch is passed over.
#pragma once

#include <string>
#include <vector>

#include "Platform/com/HResult.h"

struct CommandLineScan {
    enum Action { Serve, Register, Unregister };
    Action action = Serve;
    // The switches passed over (each up to its next blank), except the
    // "Embedding" that activation adds.
    std::vector<std::string> passedOver;
};

CommandLineScan ScanCommandLine(const std::string& commandLine);

// Runs the program: enters COM, then registers or unregisters the class
// served by `programPath` (the result of that is the answer) or serves it
// until the run flag clears (S_OK); leaves COM. The caller declared the
// process a server program first (tolk::ServeLocalClasses).
HRESULT RunLocalServer(const CommandLineScan& scan, const std::string& programPath);

// Takes and dispatches the calling thread's messages while the run flag is
// set, waiting for the next message while the queue is empty (clearing the
// run flag wakes it).
void RunServerLoop();
