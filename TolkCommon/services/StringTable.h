// The common library's string table: the texts its classes show the user,
// looked up by resource number. The texts are English; several are printf
// templates that their users fill.
#pragma once

#include <algorithm>
#include <span>
#include <string>

namespace tolk {

// One text of a string table; a table is sorted by id.
struct StringEntry {
    unsigned int id;
    const char* text;
};

constexpr bool IsSortedById(std::span<const StringEntry> table) {
    return std::is_sorted(table.begin(), table.end(),
                          [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
}

// The text of `id` in a table sorted by id; empty when the table has none.
std::string FindString(std::span<const StringEntry> table, unsigned int id);

// The text of string `id`, or an empty text when the table holds none.
std::string LoadCommonString(unsigned int id);

}  // namespace tolk
