// The initial valves of the Rivok organizer offer the positions of the valves
// its registry configuration describes: one key "V1" to "V3" per valve with
// its `Type`, its label (the key's default value) and the names of its
// positions ("Position 1", ...).
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryRead.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

constexpr int kValveCount = 3;
// More positions than any valve has: a larger count read from the registry
// is taken as this many.
constexpr long kMaxValvePositions = 64;
constexpr const char* kRegenerationValve = "Regeneration Valve";
constexpr std::string_view kPositionValveSuffix = "-Position Valve";

// A registry text as the valve reader takes it: at most 100 bytes.
bool ReadText(const tolk::RegistryKey& key, const std::string& name, std::string& text) {
    return tolk::ReadRegistryText(key, name, tolk::kRegistryBufferSize, text) ==
           tolk::RegistryStatus::Ok;
}

std::string PositionName(long position) {
    return tolk::Format("Position %ld", position);
}

// The number of positions a valve type text names ("6-Position Valve"), at
// most kMaxValvePositions; 0 for any other text.
long PositionCount(const std::string& type, const std::string& valveKey) {
    if (type.size() < kPositionValveSuffix.size() ||
        type.compare(type.size() - kPositionValveSuffix.size(), std::string::npos,
                     kPositionValveSuffix) != 0) {
        return 0;
    }
    long count = std::strtol(type.c_str(), nullptr, 10);
    if (count > kMaxValvePositions) {
        DiagnosticLog(DiagEvent, "Common", "Valve '%.120s' has %ld positions; %ld are offered",
                      valveKey.c_str(), count, kMaxValvePositions);
        count = kMaxValvePositions;
    }
    return count;
}

}  // namespace

RivokParameters::ValveType RivokParameters::GetValveConfig(int valve,
                                                           const char* rivokConfiguration,
                                                           std::string& label,
                                                           std::vector<std::string>& choices) {
    choices.clear();
    if (valve < 0 || valve >= kValveCount) return NoValve;
    int type = NoValve;
    // The configuration name must stay one key name below the configurations.
    std::string rivok = rivokConfiguration ? rivokConfiguration : "";
    std::string valveKey = tolk::Format("%s\\V%d", ZolanModuleKey(rivok).c_str(), valve + 1);
    tolk::RegistryKey key;
    std::string typeText;
    if (tolk::IsSafeName(rivok) &&
        tolk::RegistryKey::Open(valveKey, key) == tolk::RegistryStatus::Ok &&
        ReadText(key, "Type", typeText)) {
        long positions = 0;
        if (typeText == kRegenerationValve) {
            type = RegenerationValve;
            positions = 2;
        } else {
            positions = PositionCount(typeText, valveKey);
            type = positions >= 2 && positions <= 8 ? static_cast<int>(positions) : NoValve;
        }
        std::string text;
        if (ReadText(key, "", text)) label = text;
        for (long position = 1; position <= positions; ++position) {
            std::string name = PositionName(position);
            choices.push_back(ReadText(key, name, text) ? text : name);
        }
    }
    if (type == RegenerationValve) choices.emplace_back("Automatic");
    choices.emplace_back("No Change");
    return static_cast<ValveType>(type);
}

void RivokParameters::AdaptValveChoices(int valve, HalvorXmlEnum& variable,
                                        const char* rivokConfiguration) {
    std::vector<std::string> texts;
    int type = GetValveConfig(valve, rivokConfiguration, variable.Label(), texts);
    size_t positions = type == RegenerationValve ? 2 : static_cast<size_t>(type);
    ChoiceList choices;
    // The positions keep their schema texts and values and show the
    // registry's names.
    for (size_t position = 1; position <= positions; ++position) {
        std::u16string text = tolk::Utf8ToUtf16(PositionName(static_cast<long>(position)));
        ListedChoice choice(text.c_str(), variable.Lookup(text.c_str(), -1));
        if (position <= texts.size()) {
            choice.SetAlias(tolk::Utf8ToUtf16(texts[position - 1]).c_str());
        }
        choices.push_back(choice);
    }
    for (size_t i = positions; i < texts.size(); ++i) {
        std::u16string text = tolk::Utf8ToUtf16(texts[i]);
        choices.emplace_back(text.c_str(), variable.Lookup(text.c_str(), -1));
    }
    variable.SetChoiceList(&choices, 0);
}

void RivokParameters::AdaptToRegistry(const char* configuration) {
    std::string rivok = ZolanSlotConfiguration(configuration, "Rivok");
    if (rivok.empty()) return;
    for (int valve = 0; valve < kValveCount; ++valve) {
        AdaptValveChoices(valve, InitialValve[valve], rivok.c_str());
    }
}
