#include "TolkCommon/services/StringTable.h"

namespace tolk {

namespace {

// Sorted by id. 122 to 163: validation messages and tooltips of the number
// variables ("%0.*f" for floats, "%d" for integers).
constexpr StringEntry kStrings[] = {
    {122, "Invalid entry"},
    {123, "%s: Please enter a maximum value of %s%0.*f"},
    {124, "%s: Please enter a maximum value of %s%0.*f (or \"%s\")"},
    {125, "%s: Please enter a maximum value of %s%d"},
    {126, "%s: Please enter a maximum value of %s%d (or \"%s\")"},
    {127, "%s: Please enter a minimum value of %s%0.*f"},
    {128, "%s: Please enter a minimum value of %s%0.*f (or \"%s\")"},
    {129, "%s: Please enter a minimum value of %s%d"},
    {130, "%s: Please enter a minimum value of %s%d (or \"%s\")"},
    {131, "Please enter a numeric value"},
    {132, "%s: Please enter a value between %s%0.*f and %s%0.*f"},
    {133, "%s: Please enter a value between %s%0.*f and %s%0.*f (or \"%s\")"},
    {134, "%s: Please enter a value between %s%d and %s%d"},
    {135, "%s: Please enter a value between %s%d and %s%d (or \"%s\")"},
    // 136: the list editor's answer to more lines than a name list keeps.
    {136, "The list can hold at most %d entries. Please remove some lines."},
    {150, "%s\n(%s)"},
    {151, "Enter %s"},
    {152, "Enter %s:\nMaximum %s%0.*f"},
    {153, "Enter %s:\nMaximum %s%0.*f (or \"%s\")"},
    {154, "Enter %s:\nMaximum %s%d"},
    {155, "Enter %s:\nMaximum %s%d (or \"%s\")"},
    {156, "Enter %s:\nMinimum %s%0.*f"},
    {157, "Enter %s:\nMinimum %s%0.*f (or \"%s\")"},
    {158, "Enter %s:\nMinimum %s%d"},
    {159, "Enter %s:\nMinimum %s%d (or \"%s\")"},
    {160, "Enter %s:\nBetween %s%0.*f and %s%0.*f"},
    {161, "Enter %s:\nBetween %s%0.*f and %s%0.*f (or \"%s\")"},
    {162, "Enter %s:\nBetween %s%d and %s%d"},
    {163, "Enter %s:\nBetween %s%d and %s%d (or \"%s\")"},
    // 165 to 169: the alarm levels as the alarm logger shows them.
    {165, "Error"},
    {166, "Information"},
    {167, "None"},
    {168, "Unknown"},
    {169, "Warning"},
    // 170: the caption of the boxes about a number typed into a dialog.
    {170, "Entry Error"},
};

static_assert(IsSortedById(kStrings));

}  // namespace

std::string FindString(std::span<const StringEntry> table, unsigned int id) {
    auto found =
        std::lower_bound(table.begin(), table.end(), id,
                         [](const StringEntry& entry, unsigned int key) { return entry.id < key; });
    if (found == table.end() || found->id != id) return {};
    return found->text;
}

std::string LoadCommonString(unsigned int id) {
    return FindString(kStrings, id);
}

}  // namespace tolk
