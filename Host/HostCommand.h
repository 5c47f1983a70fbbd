// The commands of the host stand-in, one command-line word each:
//
//   NAME[:ARG[,ARG]...]
//
// NAME is an operation of the host's instrument interfaces (IInstrument,
// IInstrumentData), "script" for a member of the local server's scripting
// interface called by name, "run" for a whole run, "await" for a state, or
// "sleep"; NAME compares
// without case. A method or function argument is the path of its XML file.
// Every argument is checked when the word is parsed, before any server is
// reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TolkCommon/instrument/InstrStatus.h"

namespace tolk::host {

// The one configuration the local server acts on: an Identify of any other
// name is answered without effect, so the host stand-in refuses it.
inline constexpr const char* kServedConfiguration = "Vordel_1";

struct HostCommand {
    std::string name;  // as the table spells it
    std::vector<std::string> args;
};

// One line per command for --help.
std::string CommandHelp();

// The command that `word` gives; nothing, with the reason, for a word that
// names no command, gives it the wrong number of arguments or an argument it
// cannot take.
std::optional<HostCommand> ParseCommand(const std::string& word, std::string* why);

// The checked arguments of a parsed command: argument `index` as a whole
// number or as a number of seconds or minutes; `absent` when the command
// was given fewer arguments.
// The instrument state named `text` (as GetStatus prints it, without case);
// nothing for a name of no state.
std::optional<_InstrStatus> ParseState(const std::string& text);

int32_t IntegerArg(const HostCommand& command, size_t index, int32_t absent);
float NumberArg(const HostCommand& command, size_t index, float absent);

}  // namespace tolk::host
