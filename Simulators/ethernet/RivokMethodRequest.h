// The load-method request (22) of the Rivok organizer, as the simulated
// organizer reads it from its wire layout (ModelPackets.h), into the method
// value it keeps:
//
//   reserved (u8), run time (f32, min), initial switch 1 to 6 (u32 each),
//   initial valve 1 to 3 (u32 each), run events (u8), event count (u8), then
//   10-byte event rows: time (f32, min), event (u8), action (u8), parameter
//   (f32).
//
// The organizer keeps the first 25 event rows.
#pragma once

#include <optional>

#include "Simulators/ethernet/ModelPackets.h"
#include "TolkInstr/rivok/RivokMethod.h"

namespace tolk::sim {

// The method `request` holds; none when its payload ends early.
std::optional<CRivokMethod> ReadRivokMethod(WireReader& request);

}  // namespace tolk::sim
