/*
 * Turns registry texts into field descriptions and applies them to plain values, with no window
 * involved. LoadControl builds a SystemControl from one subkey, and the rectangle, the check, the
 * visibility rules and the choice lookup work from that description and the caller's values.
 * Nothing is kept between calls. Missing or malformed pairs and lists give zeros or empty lists
 * instead of an error.
 */
#include "TolkEditMgr/SystemControl.h"

#include <cstdlib>

#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkCommon/xml/XmlNumbers.h"
#include "TolkEditMgr/EditorSlots.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

std::string TypeKey(const std::string& systemType) {
    return std::string(kEditorSystemKey) + "\\Types\\" + systemType;
}

// The parts of "a,b" when the comma stands inside the text.
bool SplitPair(const std::string& text, std::string& first, std::string& second) {
    const size_t comma = text.find(',');
    // Refuses ",5" and "5,". In "1,2,3" the first comma splits, which leaves "2,3" as the second
    // part.
    if (comma == std::string::npos || comma == 0 || comma + 1 >= text.size()) return false;
    first = text.substr(0, comma);
    second = text.substr(comma + 1);
    return true;
}

// A number as a user or a registry text writes it: blanks skipped, then
// what strtod reads with the user's separator taken as '.'.
float ReadFloat(std::string text) {
    const char separator = tolk::UserDecimalChar();
    // A text that already has a '.' is left alone: with ',' as the separator "1,5" becomes "1.5",
    // while "1.234,5" keeps its comma and reads as 1.234.
    if (separator != '.' && text.find('.') == std::string::npos) {
        for (char& c : text) {
            if (c == separator) c = '.';
        }
    }
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

}  // namespace

bool SystemControl::MakesWindow() const {
    return !name.empty() && (IsEdit() || IsChoice());
}

std::string ReadSystemType() {
    const std::string type = GetRegistryString(kEditorSystemKey, "", "");
    // The text becomes one part of a registry path in TypeKey, so anything but a single key name
    // counts as no type.
    return tolk::IsSafeName(type) ? type : std::string();
}

int LoadHeader(const std::string& systemType) {
    if (systemType.empty() || !tolk::IsSafeName(systemType)) return 0;
    return GetRegistryInt(TypeKey(systemType), "Header", 0);
}

SystemControl LoadControl(const std::string& systemType, int index) {
    SystemControl control;
    const std::string keyName = tolk::Format("Control%d", index + 1);
    // The type is tested before it goes into a path. The description returned here has no name, so
    // MakesWindow is false for it.
    if (systemType.empty() || !tolk::IsSafeName(systemType) ||
        !ConfigKeyExists(TypeKey(systemType), "", keyName))
        return control;
    const std::string key = TypeKey(systemType) + "\\" + keyName;
    const auto text = [&key](const char* value, const char* fallback = "") {
        return GetRegistryString(key, value, fallback);
    };
    control.name = text("Name");
    control.type = text("Type");
    const IntPair location = ReadIntPair(text("Location"));
    const IntPair size = ReadIntPair(text("Size"));
    control.x = location.first;
    control.y = location.second;
    control.cx = size.first;
    control.cy = size.second;
    control.dataType = text("DataType");
    control.prompt = text("Prompt");
    control.units = text("Units");
    control.defaultValue = text("Default");
    control.visibility = text("Visibility");
    // "Validation" is a range or a list depending on type and data type. Other combinations, such
    // as an "Int" choice, keep the zero range and empty lists.
    if (control.IsEdit() && control.dataType == "Float") {
        control.precision = ParseLeadingInt(text("Precision", "1"));
        const FloatPair range = ReadFloatPair(text("Validation"));
        control.floatMinimum = range.first;
        control.floatMaximum = range.second;
    } else if (control.IsEdit() && control.dataType == "Int") {
        const IntPair range = ReadIntPair(text("Validation"));
        control.intMinimum = range.first;
        control.intMaximum = range.second;
    } else if (control.IsChoice() && control.dataType == "String") {
        control.choices = SplitItems(text("Validation"));
        control.storedItems = SplitItems(text("XMLValidation"));
    }
    return control;
}

IntPair ReadIntPair(const std::string& text) {
    std::string first, second;
    if (!SplitPair(text, first, second)) return {};
    return {ParseLeadingInt(first), ParseLeadingInt(second)};
}

FloatPair ReadFloatPair(const std::string& text) {
    std::string first, second;
    if (!SplitPair(text, first, second)) return {};
    return {ReadFloat(first), ReadFloat(second)};
}

std::vector<std::string> SplitItems(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size() && items.size() < kMaxChoiceItems) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        // Skipped empty items hold no position: "a;;b" gives a at 0 and b at 1. After the last
        // item start is size + 1, which ends the loop.
        if (end > start) items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

UnitRect FieldRectangle(const SystemControl& control) {
    // The extra unit is on the left and top only: x 10 with cx 40 gives 9 to 50, 41 units wide.
    return {control.x - 1, control.y - 1, control.x + control.cx, control.y + control.cy};
}

FieldCheck CheckFieldText(const SystemControl& control, const std::string& text) {
    FieldCheck check;
    if (control.dataType == "Int") {
        // Both ends of the range are allowed. With 1 to 20, "12abc" passes and is rewritten as
        // "12", while an empty text counts as 0 and fails.
        const int value = ParseLeadingInt(text);
        if (value < control.intMinimum || value > control.intMaximum) {
            check.ok = false;
            check.message =
                tolk::Format("%s Please enter a value between %d and %d", control.prompt.c_str(),
                             control.intMinimum, control.intMaximum);
        } else {
            check.rewritten = std::to_string(value);
        }
    } else if (control.dataType == "Float") {
        const float value = ReadFloat(text);
        const int precision = control.precision;
        // strtod also reads "nan", which makes both comparisons false and so is refused. A test
        // for values outside the range would let it pass.
        if (control.floatMinimum <= value && value <= control.floatMaximum) {
            check.rewritten = tolk::Format("%.*f", precision, static_cast<double>(value));
        } else {
            check.ok = false;
            check.message = tolk::Format("%s Please enter a value between %.*f and %.*f",
                                         control.prompt.c_str(), precision,
                                         static_cast<double>(control.floatMinimum), precision,
                                         static_cast<double>(control.floatMaximum));
        }
    }
    return check;
}

std::array<FieldShowing, kSystemControlCount> ApplyVisibilityRules(
    const std::array<const SystemControl*, kSystemControlCount>& withWindow,
    const std::array<std::string, kSystemControlCount>& selected) {
    std::array<FieldShowing, kSystemControlCount> showing{};
    for (int i = 0; i < kSystemControlCount; ++i) {
        const SystemControl* control = withWindow[i];
        if (!control) continue;
        const std::string& rule = control->visibility;
        // Sets the field only; labels stays nullopt, so prompt and units keep the state they have.
        if (rule.empty() || rule == "true") {
            showing[i].field = true;
            continue;
        }
        if (rule == "false") {
            showing[i].field = false;
            continue;
        }
        const size_t equals = rule.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        const std::string name = rule.substr(0, equals);
        const std::string value = rule.substr(equals + 1);
        for (int other = 0; other < kSystemControlCount; ++other) {
            const SystemControl* choice = withWindow[other];
            // Only another choice with a window can steer the field; when none has the name, both
            // members stay nullopt and nothing changes. Without a break, the last of several
            // choices with one name decides.
            if (other == i || !choice || choice->name != name || !choice->IsChoice()) continue;
            const bool show = selected[other] == value;
            showing[i].field = show;
            showing[i].labels = show;
        }
    }
    return showing;
}

std::optional<int> ChoiceIndexOf(const SystemControl& control, const std::string& value) {
    // With Off and On stored as 0 and 1, both "1" and "On" give index 1. The limit by choices
    // matters when more items are stored than shown: a later index would have no entry in the box.
    for (const auto* items : {&control.storedItems, &control.choices}) {
        for (size_t i = 0; i < items->size() && i < control.choices.size(); ++i) {
            if ((*items)[i] == value) return static_cast<int>(i);
        }
    }
    return std::nullopt;
}
