// The commands of the host stand-in, one command-line word each:
//
//   NAME[:ARG[,ARG]...]
//
// NAME is an operation of the host's instrument interfaces (IInstrument,
// IInstrumentData), "script" for a member of the local server's scripting
// interface called by name, "run" for a whole run, or "sleep"; NAME compares
// without case. A method or function argument is the path of its XML file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolk::host {

struct HostCommand {
    std::string name;  // as the table spells it
    std::vector<std::string> args;
};

// One line per command for --help.
std::string CommandHelp();

// The command that `word` gives; nothing, with the reason, for a word that
// names no command or gives it the wrong number of arguments.
std::optional<HostCommand> ParseCommand(const std::string& word, std::string* why);

}  // namespace tolk::host
