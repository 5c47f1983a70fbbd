// The data format the host chooses for the data channels of an instrument
// (its SetDataFormat call). The suite passes the value on unchanged; what a
// value means is the detector driver's business.
#pragma once

#include <cstdint>

enum _InstrDataFormat : int32_t {};
