/*
 * Turns a pump number into the pump's members in the method's module and into its registry values
 * for a system. The three registry readers build the same pump key and differ in the value they
 * read and its default.
 */
#include "TolkEditMgr/pages/PexinConfiguration.h"

#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanRegistry.h"

PexinPumpMembers PexinPump(PexinParameters& module, int pump) {
    switch (pump) {
        case 0:
            return {&module.FlowA, &module.SolventNameA, &module.LowPressureLimitA,
                    &module.HighPressureLimitA, &module.FlowContributionA};
        case 1:
            return {&module.FlowB, &module.SolventNameB, &module.LowPressureLimitB,
                    &module.HighPressureLimitB, &module.FlowContributionB};
        // Pump 2 and also a number outside 0 to 2 end here, so callers keep below kPexinPumpCount.
        default:
            return {&module.FlowC, &module.SolventNameC, &module.LowPressureLimitC,
                    &module.HighPressureLimitC, &module.FlowContributionC};
    }
}

std::string PexinPumpName(const std::string& system, int pump) {
    return GetConfigString(kZolanConfigurationsKey, ZolanPexinPumpKey(system.c_str(), pump), "Name",
                           std::string(1, PexinPumpLetter(pump)));
}

bool PexinPumpEnabled(const std::string& system, int pump, int enableDefault, bool exactlyOne) {
    const int enable = GetConfigInt(
        kZolanConfigurationsKey, ZolanPexinPumpKey(system.c_str(), pump), "Enable", enableDefault);
    // An `Enable` of 2 counts as enabled in the normal test, but not with `exactlyOne`.
    return exactlyOne ? enable == 1 : enable != 0;
}

std::string PexinPumpContributor(const std::string& system, int pump) {
    return GetConfigString(kZolanConfigurationsKey, ZolanPexinPumpKey(system.c_str(), pump),
                           "Contributor", "None");
}
