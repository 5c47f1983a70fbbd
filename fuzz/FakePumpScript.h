// The fake generic-pump server's answers for the targets that run calls of
// the host interfaces on it: every kind of answer once (an error entry, two
// channels, a printed text, an image, a function).
#pragma once

#include "Simulators/genericpump/GenericPumpScript.h"

namespace tolk::fuzz {

inline sim::GenericPumpScript FakePumpScript() {
    sim::GenericPumpScript script;
    script.instrument2 = true;
    script.errors.push_back({3, 1, "error"});
    script.channels.resize(2);
    script.printed = "printed";
    script.images = {"image"};
    script.functions.push_back({1, "Flow On", "<Functions/>"});
    return script;
}

}  // namespace tolk::fuzz
