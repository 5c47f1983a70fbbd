// The status-detail texts that the local server makes itself: the default
// status-detail file that the host's Identify lays down for the first
// instance before the pump-system server writes the real one, and the fixed
// reply of the scripting statusDetail when the file's mutex stays busy.
//
// The default file "Zolan-StatusDetail-~Current.xml" in the per-product
// folder holds the root "ZolanStatusDetail" (version 1, the schema
// "Zolan-StatusDetail-r101.xsd"), the top-level elements at their idle
// values, and one block per configured module, as the status schema accepts
// them: a pump block per configured pump slot ("Vordel<n>", "Tamber-<n>" or
// "Fennick-<n>" by the slot's configuration name), then the Rivok, Pexin,
// Brannock and Corrin blocks of the modules that the configuration
// "Vordel_1" names (Brannock: the host's autosampler). Lines end with LF.
#pragma once

#include <string>

// The text of the default file for the registry configuration as it is now.
// With `MultiPumps` 1 or less the pump slots "Vordel1" to "Vordel3" of
// "Vordel_1" are walked; with more, slot "Vordel1" of "Vordel_1" ..
// "Vordel_<MultiPumps>" (at most 4), numbered after the configuration.
std::string DefaultStatusDetailText();

// Writes the default file (replacing it whole); false when `HTMLDirectory`
// is empty or missing or the file cannot be written. The caller holds the
// status-detail file's mutex "ZOLANSTATUSFILELOCK".
bool WriteDefaultStatusDetailFile();

// The fixed reply of the scripting statusDetail while another holds the
// file's mutex: the idle top-level elements, one a line, CR LF line ends.
std::string FixedDefaultStatusDetail();
