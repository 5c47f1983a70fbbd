// A UV detector on the simulated bus, without secondary addressing: the
// Sethra, Varrow or Quillon detector. It answers "ID" with
// "ID,DET<name>,<version>" and counts the triggers it receives, a device
// trigger and a group trigger alike; other messages get no answer.
#pragma once

#include <memory>
#include <string>

#include "Simulators/gpibbus/ModelTable.h"
#include "Simulators/gpibbus/ScriptedDevice.h"

namespace tolk::sim {

class DetectorModel : public ScriptedDevice {
public:
    DetectorModel(const std::string& name, const std::string& version);

    // Only without a secondary address: the detector has none.
    bool Listens(int secondary) const override { return secondary == kNoSecondary; }
};

// The bus program's "detector": settings "name" (Sethra, Varrow or Quillon;
// default Varrow) and "version" (digits and dots; default 5).
std::shared_ptr<BusDevice> MakeDetectorModel(const ModelSettings& settings, std::string* why);

}  // namespace tolk::sim
