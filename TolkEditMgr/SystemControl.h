// SystemControl: one of the up to four input fields that an installation
// describes in the registry for its system type, and what the editor does
// with a field without its window: reading the description, the field's
// rectangle, the check of a typed value and the visibility rules.
//
// Registry (local-machine hive, read without writing anything back): the
// system type is the default value of kEditorSystemKey; its key
// kEditorSystemKey\Types\<type> holds the DWORD "Header" (the height the
// fields take above the pages) and the subkeys "Control1" to "Control4",
// one per described field, with the texts
//   Name        the field's name and the element of its value in the method
//   Type        "Edit" or "Choice"; any other type gets no window
//   Location    "x,y", Size "cx,cy": dialog units (a pair without an inner
//               comma reads 0 and 0)
//   DataType    "Int", "Float" or "String"
//   Prompt, Units, Default
//   Visibility  empty or "true": shown; "false": the field hidden (its
//               prompt and units stay); "<field>=<value>": the field with
//               its prompt and units shown while the choice <field> shows
//               the item <value>
//   Precision   decimals of a "Float" edit ("1" when missing)
//   Validation  "min,max" of an "Int" or "Float" edit; the ";"-separated
//               items of a "String" choice
//   XMLValidation  the items stored in the method for those of Validation,
//               position by position
// Item lists skip empty items and keep the first kMaxChoiceItems, each
// whole. A system type that is not a single key name describes nothing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kSystemControlCount = 4;
inline constexpr int kMaxChoiceItems = 10;

struct SystemControl {
    std::string name;
    std::string type;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string visibility;
    std::string dataType;
    std::string prompt;
    std::string units;
    std::string defaultValue;
    // "Float": decimals and range; "Int": range.
    int precision = 1;
    float floatMinimum = 0, floatMaximum = 0;
    int intMinimum = 0, intMaximum = 0;
    // "Choice": the items shown and the items stored, at most
    // kMaxChoiceItems each.
    std::vector<std::string> choices;
    std::vector<std::string> storedItems;

    // Whether the description makes a window: it has a name and the type
    // "Edit" or "Choice".
    bool MakesWindow() const;
    bool IsEdit() const { return type == "Edit"; }
    bool IsChoice() const { return type == "Choice"; }
};

// The system type named by the default value of kEditorSystemKey; empty when
// there is none or it is not a single key name.
std::string ReadSystemType();
// "Header" of the system type's key; 0 for an empty system type.
int LoadHeader(const std::string& systemType);
// The description of field `index` (0 to 3): empty when the system type is
// empty or its key "Control<index + 1>" is missing.
SystemControl LoadControl(const std::string& systemType, int index);

// Two numbers from "a,b": read only when the comma stands after the first
// and before the last character, each part as far as it is a number.
struct IntPair {
    int first = 0, second = 0;
};
IntPair ReadIntPair(const std::string& text);
struct FloatPair {
    float first = 0, second = 0;
};
FloatPair ReadFloatPair(const std::string& text);
// The items of a ";"-separated list: empty items skipped, the first
// kMaxChoiceItems kept.
std::vector<std::string> SplitItems(const std::string& text);

// The field's outer rectangle in dialog units: from (x - 1, y - 1) to
// (x + cx, y + cy).
struct UnitRect {
    int left, top, right, bottom;
};
UnitRect FieldRectangle(const SystemControl& control);

// The check of a typed value of an "Int" or "Float" field. `ok` false: the
// message says the range; `rewritten`: the text the field shows after a
// passing check (none for other data types).
struct FieldCheck {
    bool ok = true;
    std::optional<std::string> rewritten;
    std::string message;
};
// "Int": the leading integer (0 when none) within minimum to maximum,
// rewritten as "%d". "Float": the number (in the user's separator or '.')
// as a 32-bit float within minimum to maximum, rewritten with `precision`
// decimals and '.'. The message is "<prompt> Please enter a value between
// <minimum> and <maximum>".
FieldCheck CheckFieldText(const SystemControl& control, const std::string& text);

// What the visibility rules do to one field's windows: nothing (nullopt),
// show (true) or hide (false) its field window, and its prompt and units.
struct FieldShowing {
    std::optional<bool> field;
    std::optional<bool> labels;
};
// The rules of every field with a window. `withWindow[i]` is field i's
// description when it has a field window, else null; `selected[i]` the
// text of the item a choice shows (empty for none).
std::array<FieldShowing, kSystemControlCount> ApplyVisibilityRules(
    const std::array<const SystemControl*, kSystemControlCount>& withWindow,
    const std::array<std::string, kSystemControlCount>& selected);

// Which entry of a choice a value of the method (or the field's default)
// selects: the first whose stored item equals it, else the first whose
// shown item does; nullopt when none does.
std::optional<int> ChoiceIndexOf(const SystemControl& control, const std::string& value);
