// An instrument model served by a fake Ethernet instrument at a free
// loopback port, as tests and shot programs start one in process.
#pragma once

#include <string>
#include <vector>

#include "Simulators/ethernet/EthernetInstrument.h"

namespace tolk::sim {

template <class Model>
struct ServedModel {
    ServedModel() { model.Serve(instrument); }
    std::string Address() const { return instrument.Address(); }
    // The command words the model received, in order.
    std::vector<int> Commands() const { return model.Commands(); }

    Model model;  // outlives the instrument's server
    EthernetInstrument instrument;
};

}  // namespace tolk::sim
