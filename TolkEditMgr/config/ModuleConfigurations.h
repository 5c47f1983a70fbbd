// The module configurations of found instruments: every instrument recorded
// in the Active tree (ActiveTree.h) gets a module configuration
// cfg\<type>_<n> below the configuration root, found again by its serial
// number or, for a bus instrument without one, by its address. They are made
// or updated each time the association lists are filled, before the user
// confirms anything, and stay when the dialog is cancelled.
//
// `type` is a module type identifier ("Tamber", "Drevin", ...) or the type
// text of a network instrument; callers pass only names that stay one key
// name (IsRecordableInstrument).
#pragma once

#include <optional>
#include <string>

// The first of cfg\<type>_1 to _8 that exists and whose `SN` (written empty
// when missing) equals `serial`; empty when none does.
std::string FindConfigBySerial(const std::string& type, const std::string& serial);
// The first of cfg\<type>_1 to _8 that exists and whose `Address` equals
// `address`; empty when none does. A missing `Address` matches nothing and
// is not written (a network module keeps its `URL` alone).
std::string FindConfigByAddress(const std::string& type, int address);

// Finds the instrument's configuration (by address when it is on the bus
// without a serial number, "?" or empty; else by serial number) and sets its
// `Model` and transport (`URL` for a network instrument, else `Address`; the
// other one deleted). Without one it takes the first of _1 to _8 whose `SN`
// is empty, or makes the first missing number (9 when 1 to 8 all hold a
// serial number), and writes `Model`, `SN` and the transport there.
void StoreModuleConfiguration(const std::string& type, const std::string& serial,
                              const std::optional<std::string>& url, int address);

// Stores every instrument of the Active key `instrumentName` as a module
// configuration of `type`, in the order of their numbers; the numbering
// stops at the first number without URL<n> or Address<n>, or without SN<n>.
void RegisterActiveInstruments(const std::string& instrumentName, const std::string& type);
