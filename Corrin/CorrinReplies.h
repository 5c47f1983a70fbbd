// The status and configuration reads of the Corrin heater as tables: the
// query text in the order sent and how its reply lands in the record. The
// "PA" replies carry their value in tenths of a degree from the ninth
// character ("PA,Q,Z1M452": 45.2), "ID" its identification from the fourth.
// A reply that does not parse leaves its field as it was.
#pragma once

#include <span>

#include "Corrin/CorrinRecords.h"
#include "TolkRemote/gpib/AsciiBusController.h"

std::span<const ControllerQuery<CCorrinStatus>> CorrinStatusQueries();
std::span<const ControllerQuery<CCorrinConfig>> CorrinConfigQueries();
