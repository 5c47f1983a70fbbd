// The texts of the configuration dialog's association lists and the small
// readers that take an association text apart.
//
// An entry of an association list is one text: a visible part that names
// the instrument ("Tamber SN 1234", "Corrin @ 5"), a run of 100 blanks that
// pushes the rest out of sight, and a hidden tail, the module configuration
// of the instrument below the configuration root ("Tamber_1"). The dialog
// stores the whole entry text as a slot's association and compares it, so
// the texts keep exactly these forms. Associations that a load rebuilds from
// the registry carry the visible part alone ("%s SN %s", "Rivok SN %s",
// "%s @ %d").
//
// The readers take any text (serial numbers in it come from instruments)
// and never read outside it.
#pragma once

#include <string>

namespace tolk {
class ComboBoxControl;
}

// The entry of an empty list.
inline constexpr const char* kNotFoundEntry = "<Not Found>";
// The blanks between an entry's visible part and its hidden tail.
inline constexpr size_t kHiddenTailGap = 100;

// The hidden tail of an entry text: the text from its first run of two
// blanks after the first character on, without its leading blanks; empty
// when there is no such run.
std::string GetAssociationKey(const std::string& entryText);
// The hidden tail of the list's selected entry; empty when none is selected.
std::string GetAssociationKey(const tolk::ComboBoxControl& list);

// The index of the first non-empty entry that begins with the association
// text (letter case significant), -1 when none does. Four blanks are added
// to a text without a run of four, so that a visible part matches only a
// whole visible part.
int FindAssociationItem(const tolk::ComboBoxControl& list, const std::string& text);

// Takes an association text apart. The serial number is what follows "SN "
// up to the next run of two blanks (or the end); without "SN ", the address
// is what follows "@ " likewise. With a marker found after the first
// character, `model` (when given) is the text before the blank before the
// marker. `key` (when given) is the word that ends in the text's last "_"
// and runs to the end of the text (empty when there is no "_" after the first
// character or no blank before it). What is not found is left empty.
void ParseAssociation(const std::string& text, std::string& serial, std::string& address,
                      std::string* model = nullptr, std::string* key = nullptr);

// The bus address in an association text: the lowest n from 2 to 32 for
// which "@ n" stands after the first character, followed by a blank or the
// end of the text; -1 when there is none. Addresses 0 and 1 are never
// recognised.
int AddressOfAssociation(const std::string& text);

// Whether an association names no instrument: "<Not Found>", or nothing but
// blanks.
bool IsUnsetAssociation(const std::string& text);
