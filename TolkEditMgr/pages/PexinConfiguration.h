// The Lusk pumps A, B and C of the Pexin module as the editor pages see
// them: their configuration in the registry and their members in the
// method's Pexin module.
//
// Registry (below kZolanConfigurationsKey): the system configuration's key
// "Pexin" names the Pexin configuration (its default value; "Pexin_1" when
// the key or the value is missing or the name is not a single key name);
// that configuration has one key per pump letter with `Name` (text, the
// letter), `Enable` (DWORD) and `Contributor` (text, "None", "%A" or "%B":
// the solvent line of the system into which the pump's flow goes). A value
// that is read and missing is written with its default.
#pragma once

#include <string>

class HalvorXmlFloat;
class HalvorXmlInt;
class HalvorXmlString;
class PexinParameters;

inline constexpr int kPexinPumpCount = 3;

// The letter of pump 0, 1, 2.
inline char PexinPumpLetter(int pump) {
    return static_cast<char>('A' + pump);
}

// The members of one pump of the module.
struct PexinPumpMembers {
    HalvorXmlFloat* flow;
    HalvorXmlString* solventName;
    HalvorXmlInt* lowPressureLimit;
    HalvorXmlInt* highPressureLimit;
    HalvorXmlString* flowContribution;
};
PexinPumpMembers PexinPump(PexinParameters& module, int pump);

// Pump `pump` of the Pexin configuration of `system`: its `Name`, whether
// it is enabled and its `Contributor`. `Enable` is written as
// `enableDefault` when missing (1 for the pumps page and the pump
// configuration's application, 0 for the event page) and counts when it is
// non-zero (with `exactlyOne`: only when it is 1).
std::string PexinPumpName(const std::string& system, int pump);
bool PexinPumpEnabled(const std::string& system, int pump, int enableDefault,
                      bool exactlyOne = false);
std::string PexinPumpContributor(const std::string& system, int pump);
