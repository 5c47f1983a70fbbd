// What the fake generic-pump server answers, read from a script file: one
// setting a line, "name value", blank lines and lines starting with '#'
// ignored. The settings, each optional:
//
//   instrument2 yes|no       whether IInstrument2 is offered (default no)
//   state NAME               the state of the next status poll, as
//                            InstrStatus.h names it without "INSTR_"
//                            (IDLE, RUNNING, ...); one line per poll, the
//                            last repeats (default IDLE)
//   has-errors yes|no        the error flag of every poll (default no)
//   refuse-run yes|no        EnableRun answers S_FALSE, a refused run (no)
//   error LEVEL CODE TEXT    an entry handed out by the next GetErrorInfo
//   status-detail XML        the status-detail XML (rest of the line)
//   channel W1 ... W14       a data channel of fourteen 32-bit words
//   printed TEXT             a line of the printed text (lines are joined
//                            with "\n"); every print operation answers it
//   method XML               what RetrieveMethod answers
//   function ID NAME|XML     an immediate function (name and XML apart by '|')
//   image TEXT               an instrument image
//   exit-on OPERATION        the server program ends when the operation is
//   hang-on OPERATION        called, or the call never answers (the program
//                            form only; the in-process form ignores both)
//
// A text setting that is absent answers a null BSTR; "printed" and the like
// given with nothing after the name answer an empty one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TolkCommon/instrument/HostInterfaces.h"

namespace tolk::sim {

struct GenericPumpError {
    int32_t level;
    int32_t code;
    std::string text;
};

struct GenericPumpFunction {
    int32_t id;
    std::string name;
    std::string functionXml;
};

struct GenericPumpScript {
    bool instrument2 = false;
    std::vector<_InstrStatus> states{INSTR_IDLE};
    bool hasErrors = false;
    bool refuseRun = false;
    std::vector<GenericPumpError> errors;
    std::optional<std::string> statusDetail;
    std::vector<_InstrChannelInfo> channels;
    std::optional<std::string> printed;
    std::optional<std::string> method;
    std::vector<GenericPumpFunction> functions;
    std::vector<std::string> images;
    std::string exitOn;
    std::string hangOn;
};

// Reads a script text. On a bad line returns false with `error` naming the
// line ("line 3: unknown state 'IDEL'") and leaves `script` as it was.
bool ParseGenericPumpScript(const std::string& text, GenericPumpScript& script, std::string& error);
// The same for a file; a file that cannot be read is an error too.
bool LoadGenericPumpScript(const std::string& path, GenericPumpScript& script, std::string& error);

}  // namespace tolk::sim
