// Message templates: "{N:D}" and "{N:Fp}" value fields, each usually followed
// by the tag "#<variable>#" of the document variable that supplies its value.
#include <climits>
#include <cmath>
#include <string>

#include "Platform/text/Format.h"
#include "TolkCommon/instrument/InstrumentDocument.h"

namespace {

constexpr size_t kMessageLimit = 132;

int DigitValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Truncation towards zero, held inside the range of int.
int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Removes "#<digit>...#" tags, each search starting where the last removed
// tag began; stops at a '#' at the start or one not followed by a digit.
void RemoveVariableTags(std::string& text) {
    size_t from = 0;
    for (;;) {
        size_t open = text.find('#', from);
        if (open == std::string::npos || open == 0) return;
        if (open + 1 >= text.size() || !IsDigit(text[open + 1])) return;
        size_t close = text.find('#', open + 1);
        if (close == std::string::npos) return;
        text.erase(open, close - open + 1);
        from = open;
    }
}

// Parses the digits of a tag number, held at INT_MAX.
int TagNumber(const std::string& digits) {
    long long number = 0;
    for (char c : digits) number = std::min<long long>(number * 10 + (c - '0'), INT_MAX);
    return static_cast<int>(number);
}

}  // namespace

int InstrumentDocument::FormatMessageText(const std::string& text, std::string& result,
                                          float value0, float value1, float value2) {
    const std::string source = text.substr(0, kMessageLimit);
    const float values[] = {value0, value1, value2};
    std::string output;
    auto append = [&output](const std::string& piece) {
        if (output.size() + piece.size() <= kMessageLimit) output += piece;
    };
    for (size_t i = 0; i < source.size();) {
        const bool field = source[i] == '{' && i + 3 < source.size() && source[i + 2] == ':' &&
                           (source[i + 3] == 'D' || source[i + 3] == 'F');
        if (!field) {
            append(std::string(1, source[i++]));
            continue;
        }
        const bool integer = source[i + 3] == 'D';
        const size_t length = integer ? 5 : 6;
        if (i + length > source.size()) break;
        const int index = DigitValue(source[i + 1]);
        if (index > 2) return 0;
        if (integer) {
            append(tolk::Format("%d", TruncateToInt(values[index])));
        } else {
            append(tolk::Format("%.*f", DigitValue(source[i + 4]),
                                static_cast<double>(values[index])));
        }
        i += length;
    }
    result = output;
    RemoveVariableTags(result);
    return static_cast<int>(output.size());
}

int InstrumentDocument::GetMessageVariables(const std::string& text, int* ids, int* count,
                                            int maximum) {
    int found = 0;
    size_t from = 0;
    while (ids && found < maximum) {
        size_t brace = text.find("}#", from);
        if (brace == std::string::npos) break;
        from = brace + 1;
        if (brace == 0) continue;
        size_t close = text.find('#', brace + 3);
        if (close == std::string::npos) break;
        const std::string digits = text.substr(brace + 2, close - brace - 2);
        bool allDigits = true;
        for (char c : digits) allDigits = allDigits && IsDigit(c);
        if (!allDigits) break;
        ids[found++] = TagNumber(digits);
    }
    if (count) *count = found;
    return found;
}
