// The Ixtal pumps the diagnostics program can serve, as the registry
// configuration describes them, and the choice of the pump to start with.
//
// The four pump slots are keys below the configurations key
// (kConfigurationsKey): "Vordel_1\Vordel1" to "Vordel_1\Vordel4" (four pumps of
// one system), or with `MultiPumps` (below "Software\Dunmere\Vozodo") of 2
// to 4 "Vordel_1\Vordel1" to "Vordel_4\Vordel1" (one system per pump). A
// slot's default value names the pump's configuration when it contains
// "Drevin"; a slot that repeats the configuration of the slot before it
// names no further pump. The configuration key holds `Model`, `SN` and
// `Name`; the pump's address is `URL` of "<Model>#<SN>" below the Drevin
// configurations. Those reads create what is missing, empty.
#pragma once

#include <array>
#include <string>

namespace ixtal {

inline constexpr int kPumpCount = 4;
inline constexpr char kConfigurationsKey[] = "Software\\Halvor\\Instruments\\Zolan\\Configurations";
// The type below which the pumps' addresses are kept.
inline constexpr char kPumpType[] = "Drevin";

struct PumpConfiguration {
    // The configuration name ("Drevin_1"); empty when the slot names no
    // usable pump.
    std::string configuration;
    std::string model;
    std::string serialNumber;
    std::string name;
    // The pump's address; empty when none is configured or it is no valid
    // address.
    std::string url;

    bool Usable() const { return !configuration.empty(); }
};

// Pump n at index n - 1.
using PumpTable = std::array<PumpConfiguration, kPumpCount>;

// Reads the four slots and the usable pumps' values. A configuration name
// that could step out of its key (a separator, "..") names no pump.
PumpTable ReadPumpTable();

// The pump that a command line asks for: the first of "Vordel1" to
// "Vordel4", in that order, that occurs anywhere in it; 0 when none does.
int RequestedPump(const std::string& commandLine);

// The pump to start with: the first present pump whose number is at least
// `requested` (0 counts as 1), else the first present pump; 0 when none is
// present.
int SelectPump(const std::array<bool, kPumpCount>& present, int requested);

}  // namespace ixtal
