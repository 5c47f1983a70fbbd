#include "TolkCommon/controls/EditorStrings.h"

#include "TolkCommon/services/StringTable.h"

namespace tolk {

namespace {

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {1, "Tolkware Editor"},
    {2, "Tolkware Edit Manager Property Page"},
    // Names of the grids' undo steps; no format specifiers (the undo item
    // recognises a step by its name).
    {108, "Append Row"},
    {117, "Clear Table"},
    {119, "Cut Rows"},
    {120, "Delete Rows"},
    {121, "Insert Row"},
    {137, "Paste Rows"},
    {200, "General"},
    {203, "Modify Instrument Method (%s)"},
    {204, "MethodVordel"},
    {205, "The Method Editor failed to create the Property Sheet."},
    // Tooltips of the mobile-phase page's controls that hold no value.
    {414, "Show the gradient of the whole system"},
    {415, "Show the gradient this pump delivers alone"},
    {493, "Edit the list of solvent names"},
    {495, "Edit the method comment"},
    // The grids' undo item: with the name of the step, and with none left.
    {33013, "&Undo %s"},
    {33014, "Can't Undo"},
    {57353, "Version 1.0"},
};

static_assert(IsSortedById(kStrings));

}  // namespace

std::string LoadEditorString(unsigned int id) {
    return FindString(kStrings, id);
}

}  // namespace tolk
