/*
 * Reads the line-based script into a GenericPumpScript. ParseGenericPumpScript skips blanks and
 * comments, SplitSetting cuts each remaining line into name and value, and Apply checks the value
 * and stores it. The first line that fails stops the parse. Settings gather in a local script that
 * replaces the caller's only at the end, so an error never leaves a half-read one behind.
 */
#include "Simulators/genericpump/GenericPumpScript.h"

#include <charconv>
#include <sstream>

#include "Platform/files/Files.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"

namespace tolk::sim {
namespace {

// Splits "name rest" at the first blank; both trimmed of surrounding blanks.
void SplitSetting(const std::string& line, std::string& name, std::string& rest) {
    // The line must hold a non-blank character, or substr would throw; the parser has skipped the
    // others.
    size_t start = line.find_first_not_of(" \t");
    size_t end = line.find_first_of(" \t", start);
    name = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t restStart =
        end == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", end);
    rest = restStart == std::string::npos ? std::string() : line.substr(restStart);
    // The carriage return is trimmed too, so "state RUNNING\r" from a file with CRLF line ends
    // still gives "RUNNING".
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
        rest.pop_back();
}

bool ReadNumber(std::istringstream& words, int64_t low, int64_t high, int64_t& value) {
    std::string word;
    if (!(words >> word)) return false;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be consumed, so "12x" fails instead of reading as 12. `value` may
    // already be overwritten when the range check fails, so use it only after true.
    return error == std::errc() && end == word.data() + word.size() && value >= low &&
           value <= high;
}

bool ReadYesNo(const std::string& text, bool& value) {
    if (text != "yes" && text != "no") return false;
    value = text == "yes";
    return true;
}

bool ReadState(const std::string& text, _InstrStatus& state) {
    // Walks the enumeration by number and compares names, so no second name table is needed. This
    // relies on all valid states lying between INSTR_NOTFOUND and INSTR_UNKNOWN.
    for (int32_t value = INSTR_NOTFOUND; value <= INSTR_UNKNOWN; ++value) {
        auto candidate = static_cast<_InstrStatus>(value);
        if (text == InstrumentObjectCommon::StrInstrStatus(candidate)) {
            state = candidate;
            return true;
        }
    }
    return false;
}

// Applies one setting; false with `problem` when it is not understood.
bool Apply(const std::string& name, const std::string& rest, GenericPumpScript& script,
           bool& firstState, std::string& problem) {
    std::istringstream words(rest);
    int64_t a = 0, b = 0;
    if (name == "instrument2") {
        if (!ReadYesNo(rest, script.instrument2))
            return problem = "instrument2 takes yes or no", false;
    } else if (name == "refuse-run") {
        if (!ReadYesNo(rest, script.refuseRun))
            return problem = "refuse-run takes yes or no", false;
    } else if (name == "has-errors") {
        if (!ReadYesNo(rest, script.hasErrors))
            return problem = "has-errors takes yes or no", false;
    } else if (name == "state") {
        _InstrStatus state;
        // The comma expression sets the message and then returns false; the other failures here
        // use the same form.
        if (!ReadState(rest, state)) return problem = "unknown state '" + rest + "'", false;
        // The first state line drops the default IDLE, and later ones append. "state RUNNING" then
        // "state IDLE" gives those two; without the clear, the first poll would still answer IDLE.
        // The flag belongs to the caller because it must last across lines.
        if (firstState) script.states.clear();
        firstState = false;
        script.states.push_back(state);
    } else if (name == "error") {
        // Both reads take words from one stream, so their order matters: "2 17 Low flow" gives
        // level 2, code 17 and the text "Low flow".
        if (!ReadNumber(words, 1, 3, a) || !ReadNumber(words, INT32_MIN, INT32_MAX, b))
            return problem = "error takes a level 1 to 3, a code and a text", false;
        std::string text;
        std::getline(words >> std::ws, text);
        script.errors.push_back({static_cast<int32_t>(a), static_cast<int32_t>(b), text});
    } else if (name == "channel") {
        _InstrChannelInfo channel{};
        for (uint32_t& word : channel.words) {
            // Read as 64-bit, so the full unsigned range up to UINT32_MAX fits and a negative word
            // is refused rather than wrapped.
            if (!ReadNumber(words, 0, UINT32_MAX, a))
                return problem = "channel takes fourteen 32-bit words", false;
            word = static_cast<uint32_t>(a);
        }
        std::string more;
        // A word left over after the fourteenth fails the line, which catches a miscounted
        // channel.
        if (words >> more) return problem = "channel takes fourteen 32-bit words", false;
        script.channels.push_back(channel);
    } else if (name == "function") {
        size_t bar = rest.find('|');
        if (!ReadNumber(words, INT32_MIN, INT32_MAX, a) || bar == std::string::npos)
            return problem = "function takes an identifier, a name, '|' and its XML", false;
        std::string afterId;
        std::getline(words >> std::ws, afterId);
        // ReadNumber accepted only a pure number, so the bar found in `rest` lies after the
        // identifier and is found again here. "7 Prime|<F/>" gives 7, "Prime" and "<F/>"; further
        // bars stay in the XML.
        size_t split = afterId.find('|');
        script.functions.push_back(
            {static_cast<int32_t>(a), afterId.substr(0, split), afterId.substr(split + 1)});
    } else if (name == "printed") {
        // Repeated lines add up: "A" then "B" gives "A\nB". The single-value settings below, such
        // as method or exit-on, keep only the last line given.
        script.printed = script.printed ? *script.printed + "\n" + rest : rest;
    } else if (name == "status-detail") {
        script.statusDetail = rest;
    } else if (name == "method") {
        script.method = rest;
    } else if (name == "image") {
        script.images.push_back(rest);
    } else if (name == "exit-on") {
        script.exitOn = rest;
    } else if (name == "hang-on") {
        script.hangOn = rest;
    } else {
        return problem = "unknown setting '" + name + "'", false;
    }
    return true;
}

}  // namespace

bool ParseGenericPumpScript(const std::string& text, GenericPumpScript& script,
                            std::string& error) {
    GenericPumpScript read;
    bool firstState = true;
    std::istringstream lines(text);
    std::string line;
    // Skipped lines are counted too, so the number in an error matches the line in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::string name, rest, problem;
        SplitSetting(line, name, rest);
        if (!Apply(name, rest, read, firstState, problem)) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    // Replaces the caller's script as a whole: settings it had before do not carry over, and
    // anything the text leaves out gets its default.
    script = std::move(read);
    return true;
}

bool LoadGenericPumpScript(const std::string& path, GenericPumpScript& script, std::string& error) {
    std::string text;
    std::string why;
    if (!tolk::ReadWholeFile(path, text, &why)) {
        error = "cannot read " + path + ": " + why;
        return false;
    }
    return ParseGenericPumpScript(text, script, error);
}

}  // namespace tolk::sim
