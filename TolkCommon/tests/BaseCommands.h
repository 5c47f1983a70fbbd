// The command set of the base class alone, with none of an instrument's
// records: the base's numbers (status 21, alarm 18, data 17, configuration
// 20, success 0).
#pragma once

#include "TolkCommon/packets/InstrumentCommands.h"

namespace tolk::testing {

class BaseCommands : public InstrumentCommands {
public:
    BaseCommands() : InstrumentCommands(nullptr, nullptr, nullptr, nullptr, nullptr) {}
};

}  // namespace tolk::testing
