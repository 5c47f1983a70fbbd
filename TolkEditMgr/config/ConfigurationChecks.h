// The checks the configuration dialog runs over its four system records
// before it writes a changed configuration. They read the records only; a
// check that fails gives the message the dialog shows (the system's own
// texts), and the first failing check stops the OK.
//
// A module is unset when its association is "<Not Found>" or blank; a name
// is blank when it is empty after trimming blanks.
#pragma once

#include <string>

#include "TolkEditMgr/config/SystemConfigRecord.h"

// Every enabled module of all four systems must be associated and named.
// False when they are; else true with the message.
bool CheckAssociations(const SystemRecords& records, std::string& message);
// True, with the message, when two of the names of pump 1, the organizer,
// the heater and Lusk A to C of the system are equal, enabled or not.
bool CheckDuplicateNames(const SystemRecords& records, int system, std::string& message);
// True when the enabled pump slot's association is that of a later enabled
// pump slot of the system or of any enabled pump slot of a later system.
bool IsPumpAssociationReused(const SystemRecords& records, int system, int slot);
// True when the system's organizer, heater or Pexin module is also used by
// another system; `kind` names the module that fired ("Rivok", "Keldon" or
// "Pexin").
bool IsSharedModuleReused(const SystemRecords& records, int system, std::string& kind);
// True when two enabled modules of the four systems use one bus address
// (2 to 32); `address` is the lowest such.
bool FindDuplicateBusAddress(const SystemRecords& records, int& address);

// The checks in the dialog's order (associations; per system in use the
// names, the pump slots and the shared modules; the bus addresses): the
// first failure's message, empty when all pass. `systemCount` is the
// editor's number of systems (at most four are checked).
std::string FirstConfigurationError(const SystemRecords& records, int systemCount);
