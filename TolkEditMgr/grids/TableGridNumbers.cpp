// How the table grids read cell texts as numbers and show numeric cells.
#include <algorithm>
#include <cctype>
#include <cfloat>

#include "TolkCommon/xml/HalvorXmlVariable.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkCommon/xml/XmlNumbers.h"
#include "TolkEditMgr/grids/GridNumbers.h"
#include "TolkEditMgr/grids/TableGridModel.h"

namespace {

// The cast is needed because isspace is undefined for negative values, which a plain char above
// 127 can have.
bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The text with the user's decimal character written as '.'.
std::string WithPoint(std::string text) {
    // A '.' already in the text stays, so with ',' as the user's character both "1,5" and "1.5"
    // become "1.5".
    const char point = HalvorXmlVariable::DecimalChar();
    if (point != '.') std::replace(text.begin(), text.end(), point, '.');
    return text;
}

}  // namespace

// The false for an empty text is what CountFilledRows uses to find the end of the table. The
// special text is compared before the decimal character is replaced, so it must match the cell
// exactly.
bool TableGridModel::ParseFloat(std::string text, float& value, const char* special,
                                float specialValue) {
    if (text.empty()) {
        value = 0;
        return false;
    }
    if (special && text == special) {
        value = specialValue;
        return true;
    }
    const double read = ReadLeadingDecimal(WithPoint(std::move(text)));
    // The limits are applied while the number is still a double, since converting one outside
    // float's range is undefined: 1e50 becomes FLT_MAX.
    value = static_cast<float>(std::clamp(read, double(-FLT_MAX), double(FLT_MAX)));
    return true;
}

bool TableGridModel::ParseInt(std::string text, int& value, const char* special, int specialValue) {
    if (text.empty()) {
        value = 0;
        return false;
    }
    value = special && text == special ? specialValue : ParseLeadingInt(text);
    return true;
}

bool TableGridModel::GetCellFloat(unsigned row, unsigned column, float& value, const char* special,
                                  float specialValue) const {
    const GridCell* cell = Cell(row, column);
    // A cell outside the table reads like an empty one: the value becomes 0 and the result is
    // false.
    return ParseFloat(cell ? cell->value : std::string(), value, special, specialValue);
}

bool TableGridModel::GetCellInt(unsigned row, unsigned column, int& value, const char* special,
                                int specialValue) const {
    const GridCell* cell = Cell(row, column);
    return ParseInt(cell ? cell->value : std::string(), value, special, specialValue);
}

bool TableGridModel::GetCellText(unsigned row, unsigned column, std::string& text) const {
    const GridCell* cell = Cell(row, column);
    if (!cell) return false;
    double value = 0;
    // With 2 decimals a stored "1.5" is shown as "1.50" in the user's notation. Text that
    // ReadWholeDecimal refuses is shown as stored, so wrong input stays visible.
    if (cell->format.numeric && cell->format.decimals > 0 &&
        ReadWholeDecimal(WithPoint(cell->value), value)) {
        text = tolk::FormatForUser("%.*f", cell->format.decimals, value);
    } else {
        text = cell->value;
    }
    return true;
}

bool TableGridModel::IsNumber(std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
    // In a text of blanks only, the forward search ends at the end and the backward one at the
    // beginning, so first is not before last and the result is empty.
    text = first < last ? std::string(first, last) : std::string();
    if (text.empty()) return false;
    const char point = HalvorXmlVariable::DecimalChar();
    bool seenPoint = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 0 && (c == '+' || c == '-')) continue;
        if (c >= '0' && c <= '9') continue;
        // Only the user's own character counts here: with ',' set, "1,5" passes, but "1.5" and
        // "1,2,3" do not. An exponent such as "1e5" is refused as well.
        if (c != point || seenPoint) return false;
        seenPoint = true;
    }
    return true;
}
