// The names under which the status document shows its modules: the value
// "Name" of the module configuration that fills a slot of the system
// configuration.
#pragma once

#include <string>

// The display name of the module in `slot` ("Vordel2", "Rivok", "Pexin") of
// the system configuration "Vordel_<pumpIndex + 1>" ("Vordel_1" for a pump
// index of -1); for a pump of the Pexin module, `pumpLetter` ('A' to 'C')
// names the pump's key below the Pexin configuration. Empty when the
// configuration has no name; "Error" when the slot names no configuration
// or the registry cannot be read. Reads only, writes nothing; a name is read
// once per version of the registry file.
std::string StatusDisplayName(int pumpIndex, const std::string& slot, char pumpLetter = '\0');
