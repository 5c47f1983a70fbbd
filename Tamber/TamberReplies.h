// The status and configuration reads of the Tamber controller as tables: the
// query text in the order sent and how its reply lands in the record. A
// reply that does not parse leaves its field as it was, except the run
// clock, which then reads 0. Reading "CL,R" also derives the running status
// type 1 from a ready controller whose clock is above 0.01 minute; it relies
// on "ST,G" being read before it.
#pragma once

#include <span>

#include "Tamber/TamberRecords.h"
#include "TolkRemote/gpib/AsciiBusController.h"

std::span<const ControllerQuery<CTamberStatus>> TamberStatusQueries();
std::span<const ControllerQuery<CTamberConfig>> TamberConfigQueries();
