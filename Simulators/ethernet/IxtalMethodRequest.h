// The load-method request (22) of an Ixtal pump, as the simulated pump reads
// it from its wire layout (ModelPackets.h), into the method value the pump
// keeps:
//
//   run time (f32, min), flow source A, B (u8 each), solvent name A, B
//   (text each), low and high pressure limit (f32 each), seal wash period
//   (f32, min), initial switch 1 to 4 (u8 each), vent valve, analog output
//   1, 2, run events (u8 each), the gradient (u16 count, then 13-byte rows:
//   time, flow, composition B (f32 each), curve (u8)) and the events (u16
//   count, then 13-byte rows: time (f32), event (u8), parameter 1 and 2
//   (f32 each)).
//
// The pump keeps the first 25 rows of each table and the first 32 bytes of
// each solvent name (cut at a character boundary).
#pragma once

#include <optional>

#include "Simulators/ethernet/ModelPackets.h"
#include "TolkInstr/ixtal/IxtalTransmittedMethod.h"

namespace tolk::sim {

// The method `request` holds; none when its payload ends early.
std::optional<CIxtalTransmittedMethod> ReadIxtalMethod(WireReader& request);

}  // namespace tolk::sim
