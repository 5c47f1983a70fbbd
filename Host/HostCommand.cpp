#include "Host/HostCommand.h"

#include "Platform/text/Format.h"

namespace tolk::host {

namespace {

struct CommandShape {
    const char* name;
    size_t fewest;
    size_t most;
    const char* help;
};

// What each command takes; Session.cpp carries them out.
constexpr CommandShape kCommands[] = {
    {"Identify", 1, 2, "Identify:NAME[,OPTIONS]       identifies configuration NAME (options 0)"},
    {"RetrieveMethod", 0, 0, "RetrieveMethod                the method the instrument holds"},
    {"PrintMethod", 1, 2, "PrintMethod:FILE[,TYPE]       the printed method (print type 0)"},
    {"SetupMethod", 1, 1, "SetupMethod:FILE              sends the method"},
    {"AtMethodConditions", 0, 0, "AtMethodConditions            whether at initial conditions"},
    {"RunFunctions", 1, 1, "RunFunctions:FILE             runs a function document"},
    {"EnableRun", 0, 2, "EnableRun[:WIRE[,MINUTES]]    arms the run (wire trigger 0, 1 min)"},
    {"TriggerMethod", 0, 0, "TriggerMethod                 starts the armed run"},
    {"Stop", 0, 0, "Stop                          stops the run"},
    {"Describe", 0, 0, "Describe                      the instrument's description"},
    {"GetStatusDetail", 0, 0, "GetStatusDetail               state, error flag, detail XML"},
    {"GetStatus", 0, 0, "GetStatus                     state and error flag"},
    {"GetErrorInfo", 0, 0, "GetErrorInfo                  the pending error entries"},
    {"GetPostRunReport", 0, 0, "GetPostRunReport              the post-run report"},
    {"GetFunctions", 0, 0, "GetFunctions                  the immediate functions"},
    {"Terminate", 0, 0, "Terminate                     ends the session"},
    {"RequestExclusive", 0, 0, "RequestExclusive              asks for exclusive use"},
    {"ReleaseExclusive", 0, 0, "ReleaseExclusive              gives exclusive use back"},
    {"GetChannels", 1, 1, "GetChannels:FILE              the data channels of a method"},
    {"script", 1, 3, "script:MEMBER[,ARG[,ARG]]     a scripting member, called by name"},
    {"run", 1, 2,
     "run:FILE[,MINUTES]            Identify Vordel_1, SetupMethod, EnableRun, TriggerMethod,\n"
     "                              status polls until the run ends, Stop (run time 1 min);\n"
     "                              a method the system did not take ends it with exit 1"},
    {"sleep", 1, 1, "sleep:SECONDS                 waits on the suite's clock"},
};

std::vector<std::string> SplitArgs(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

}  // namespace

std::string CommandHelp() {
    std::string text;
    for (const auto& shape : kCommands) text += std::string("  ") + shape.help + "\n";
    return text;
}

std::optional<HostCommand> ParseCommand(const std::string& word, std::string* why) {
    const size_t colon = word.find(':');
    const std::string name = word.substr(0, colon);
    for (const auto& shape : kCommands) {
        if (!EqualsNoCase(name, shape.name)) continue;
        HostCommand command{shape.name, {}};
        if (colon != std::string::npos) command.args = SplitArgs(word.substr(colon + 1));
        if (command.args.size() < shape.fewest || command.args.size() > shape.most) {
            *why = Format("%s takes %zu to %zu arguments: %s", shape.name, shape.fewest, shape.most,
                          word.c_str());
            return std::nullopt;
        }
        return command;
    }
    *why = "unknown command " + word;
    return std::nullopt;
}

}  // namespace tolk::host
