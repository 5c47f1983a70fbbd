/*
 * Turns one command word, such as "EnableRun:1,5", into a checked HostCommand or a reason why it
 * is not one. The table kCommands drives this: ParseCommand finds the row, splits the arguments at
 * commas, checks their number and has CheckArg test each by its kind letter, while CommandHelp
 * prints the help of the same rows. Arguments stay text in the result; IntegerArg and NumberArg
 * convert them later and supply the value for an absent one.
 */
#include "Host/HostCommand.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "Platform/text/Format.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"

namespace tolk::host {

namespace {

// The longest wait a "sleep", an "await" or a run time may ask for, in seconds (about
// three years): the suite's clock counts nanoseconds in 64 bits.
constexpr float kLongestSeconds = 1e8f;

// How each argument of a command is checked, one letter per argument:
// t text, c the configuration name, i a whole number, w the wire flag (0 or
// 1), a an instrument state's name, s seconds, m minutes.
struct CommandShape {
    // Matched without regard to case; the parsed command carries this spelling, whatever was
    // typed.
    const char* name;
    // The largest number of arguments is the length of `kinds`: "wm" with 0 here allows none, one
    // or two.
    size_t fewest;
    const char* kinds;
    const char* help;
};

// What each command takes; HostSession.cpp carries them out.
constexpr CommandShape kCommands[] = {
    {"Identify", 1, "ci",
     "Identify:NAME[,OPTIONS]       identifies the pump system of configuration NAME,\n"
     "                              which for the local server is Vordel_1 (options 0)"},
    {"RetrieveMethod", 0, "",
     "RetrieveMethod                the method the instrument gives back, if any"},
    {"PrintMethod", 1, "ti", "PrintMethod:FILE[,TYPE]       the printed method (print type 0)"},
    {"SetupMethod", 1, "t", "SetupMethod:FILE              sends the method"},
    {"AtMethodConditions", 0, "", "AtMethodConditions            whether at initial conditions"},
    {"RunFunctions", 1, "t", "RunFunctions:FILE             runs a function document"},
    {"EnableRun", 0, "wm", "EnableRun[:WIRE[,MINUTES]]    arms the run (wire trigger 0, 1 min)"},
    {"TriggerMethod", 0, "", "TriggerMethod                 starts the armed run"},
    {"Stop", 0, "", "Stop                          stops the run"},
    {"Describe", 0, "", "Describe                      the instrument's description"},
    {"GetStatusDetail", 0, "", "GetStatusDetail               state, error flag, detail XML"},
    {"GetStatus", 0, "", "GetStatus                     state and error flag"},
    {"GetErrorInfo", 0, "", "GetErrorInfo                  the pending error entries"},
    {"GetPostRunReport", 0, "", "GetPostRunReport              the post-run report"},
    {"GetFunctions", 0, "", "GetFunctions                  the immediate functions"},
    {"Terminate", 0, "", "Terminate                     ends the session"},
    {"RequestExclusive", 0, "", "RequestExclusive              asks for exclusive use"},
    {"ReleaseExclusive", 0, "", "ReleaseExclusive              gives exclusive use back"},
    {"GetChannels", 1, "t", "GetChannels:FILE              the data channels of a method"},
    {"script", 1, "ttt", "script:MEMBER[,ARG[,ARG]]     a scripting member, called by name"},
    {"run", 1, "tm",
     "run:FILE[,MINUTES]            Identify Vordel_1, SetupMethod, EnableRun, TriggerMethod,\n"
     "                              status polls until the run ends, Stop (run time the\n"
     "                              method's own, as EnableRun takes 0 minutes);\n"
     "                              a method the system did not take ends it with exit 1;\n"
     "                              Ctrl-C stops the run, then ends the program (exit 130)"},
    {"await", 1, "as",
     "await:STATE[,SECONDS]         asks for the status until it is STATE (IDLE, RUNNING,\n"
     "                              FAILED, ...), at most SECONDS (60); exit 1 when it is not"},
    {"sleep", 1, "s", "sleep:SECONDS                 waits on the suite's clock"},
};

std::vector<std::string> SplitArgs(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // Empty pieces are kept: "a,,b" gives three parts and an empty text one empty part. For
        // the last piece the length is larger than what is left, and substr cuts it to the end. A
        // comma cannot be escaped, so no argument contains one.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

std::optional<int32_t> ParseInteger(const std::string& text) {
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not belong to the number, so comparing
    // `end` refuses "12x". It also takes no leading space or plus sign, and reports a value
    // outside 32 bits as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A finite number from 0 to `highest`.
std::optional<float> ParseNumber(const std::string& text, float highest) {
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan" as floats. A nan would pass both range comparisons, as
    // each is false for it, so isfinite has to catch it.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value) || value < 0 || value > highest)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<_InstrStatus> ParseState(const std::string& text) {
    // INSTR_UNKNOWN is the open end of the range and so never the answer; a text that names no
    // state gives nullopt instead.
    for (int32_t value = INSTR_NOTFOUND; value < INSTR_UNKNOWN; ++value) {
        const auto state = static_cast<_InstrStatus>(value);
        if (EqualsNoCase(text, InstrumentObjectCommon::StrInstrStatus(state))) return state;
    }
    return std::nullopt;
}

namespace {

// Why `arg` is not an argument of kind `kind`; empty when it is.
std::string CheckArg(char kind, const std::string& arg) {
    switch (kind) {
        case 'c':
            // Compared exactly, case included, unlike the command names and the state names.
            if (arg == kServedConfiguration) return {};
            return Format("NAME is the configuration the local server acts on, \"%s\", not \"%s\"",
                          kServedConfiguration, arg.c_str());
        case 'i':
            return ParseInteger(arg) ? "" : "\"" + arg + "\" is not a whole number";
        case 'a':
            return ParseState(arg) ? "" : "\"" + arg + "\" is not an instrument state";
        case 'w':
            return arg == "0" || arg == "1" ? "" : "the wire flag is 0 or 1, not \"" + arg + "\"";
        case 's':
            return ParseNumber(arg, kLongestSeconds)
                       ? ""
                       : Format("\"%s\" is not a number of seconds from 0 to %.0f", arg.c_str(),
                                kLongestSeconds);
        case 'm':
            // A sixtieth of the limit in seconds, so that the minutes turned into seconds stay
            // within it.
            return ParseNumber(arg, kLongestSeconds / 60)
                       ? ""
                       : Format("\"%s\" is not a number of minutes from 0 to %.0f", arg.c_str(),
                                kLongestSeconds / 60);
        // Kind t ends here: any text passes, an empty one included.
        default:
            return {};
    }
}

}  // namespace

std::string CommandHelp() {
    std::string text;
    // Every line of a command's help indented alike, so that its further
    // lines stay under its description.
    for (const auto& shape : kCommands) {
        std::istringstream lines(shape.help);
        for (std::string line; std::getline(lines, line);) text += "  " + line + "\n";
    }
    return text;
}

std::optional<HostCommand> ParseCommand(const std::string& word, std::string* why) {
    // Only the first colon separates, so a path such as C:\m.xml keeps its own. Without a colon,
    // substr takes the whole word as the name.
    const size_t colon = word.find(':');
    const std::string name = word.substr(0, colon);
    for (const auto& shape : kCommands) {
        if (!EqualsNoCase(name, shape.name)) continue;
        HostCommand command{shape.name, {}};
        // "Stop" has no arguments but "Stop:" has one empty argument, and is refused because its
        // row allows none.
        if (colon != std::string::npos) command.args = SplitArgs(word.substr(colon + 1));
        const size_t most = std::char_traits<char>::length(shape.kinds);
        // Has to come before the loop: it keeps the index into `kinds` within the row's letters.
        if (command.args.size() < shape.fewest || command.args.size() > most) {
            *why = Format("%s takes %zu to %zu arguments: %s", shape.name, shape.fewest, most,
                          word.c_str());
            return std::nullopt;
        }
        for (size_t i = 0; i < command.args.size(); ++i) {
            const std::string problem = CheckArg(shape.kinds[i], command.args[i]);
            if (!problem.empty()) {
                *why = Format("%s: %s", shape.name, problem.c_str());
                return std::nullopt;
            }
        }
        return command;
    }
    *why = "unknown command " + word;
    // `why` is written only when nullopt is returned, and must point to a string then.
    return std::nullopt;
}

// `absent` stands in for an argument that was not given and also for one that is not a whole
// number.
int32_t IntegerArg(const HostCommand& command, size_t index, int32_t absent) {
    return index < command.args.size() ? ParseInteger(command.args[index]).value_or(absent)
                                       : absent;
}

float NumberArg(const HostCommand& command, size_t index, float absent) {
    // The bound is the one for seconds whatever the argument's kind. Minutes have already met
    // their tighter bound in ParseCommand, so this one does not turn them away.
    return index < command.args.size()
               ? ParseNumber(command.args[index], kLongestSeconds).value_or(absent)
               : absent;
}

}  // namespace tolk::host
