#include "TolkXML/RegistryConfiguration.h"

#include <initializer_list>
#include <optional>

#include "Platform/com/CComBSTR.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "Platform/xml/XmlDom.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

constexpr const char* kMultiPumpsKey = "Software\\Dunmere\\Vozodo";
constexpr const char* kSampleManagerKey = "Software\\Dunmere\\Vozodo\\Hollin\\Instruments";
constexpr const char* kDefaultPumpModel = "Drevin";
constexpr const char* kNotInstalled = "Not Installed";
// The configuration name standing for an empty one where a slot digit is set.
constexpr const char* kFirstSystem = "Vordel_1";

using OptionalKey = std::optional<std::string>;

// `base` followed by each name; nothing when a name would not stay one key name.
OptionalKey KeyBelow(const std::string& base, std::initializer_list<std::string> names) {
    std::string key = base;
    for (const std::string& name : names) {
        if (!tolk::IsSafeName(name)) return std::nullopt;
        key += "\\" + name;
    }
    return key;
}

std::string ReadText(const OptionalKey& key, const char* valueName, const std::string& fallback) {
    return key ? GetRegistryString(*key, valueName, fallback) : fallback;
}

std::string ModelWord(const std::string& moduleConfiguration) {
    return moduleConfiguration.substr(0, moduleConfiguration.find('_'));
}

// The type a slot value names before its '#'; none when it has no '#' after
// its first character.
std::optional<std::string> TypeBeforeHash(const std::string& slotValue) {
    size_t hash = slotValue.find('#');
    if (hash == std::string::npos || hash == 0) return std::nullopt;
    return slotValue.substr(0, hash);
}

std::string TypeOf(const std::string& slotValue) {
    return TypeBeforeHash(slotValue).value_or(ModelWord(slotValue));
}

// The key of the module configuration a slot value names.
OptionalKey ModuleKey(const std::string& slotValue) {
    if (auto type = TypeBeforeHash(slotValue)) {
        return KeyBelow(kInstrumentsRegistryKey, {*type, "Configurations", slotValue});
    }
    return KeyBelow(kZolanConfigurationsKey, {slotValue});
}

// The slot value of Z\<configuration>\<slot>, "Drevin" when missing.
std::string SlotValue(const std::string& configuration, const std::string& slot) {
    return ReadText(KeyBelow(kZolanConfigurationsKey, {configuration, slot}), "",
                    kDefaultPumpModel);
}

// The slot value of the system configuration's slot; none when missing or empty.
std::optional<std::string> SecondaryName(const std::string& configuration, const char* slot) {
    CComBSTR name;
    name.Attach(GetSecondaryConfigurationName(configuration, "Zolan", slot));
    if (name.m_str == nullptr) return std::nullopt;
    return tolk::BstrToUtf8(name);
}

// The configuration whose slot Vordel1 describes pump slot `digit`.
std::string SingleSystemName(const std::string& configuration, int digit) {
    std::string name = configuration.empty() ? kFirstSystem : configuration;
    name.back() = static_cast<char>('0' + digit);
    return name;
}

struct Module {
    bool enable = false;
    std::string name = kNotInstalled;
    std::optional<std::string> type;  // pump slots only
};

// The text being written: one element or tag per line, ended by CR LF.
class ConfigurationText {
public:
    ConfigurationText() {
        Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        Line(
            tolk::Format("<ZolanConfig version=\"1\" "
                         "xmlns:xsi=\"http://www.w3.org/2000/10/XMLSchema-instance\" "
                         "xsi:noNamespaceSchemaLocation=\"%s\">",
                         kConfigSchemaFile));
    }

    void Append(const std::string& element, const Module& module) {
        Line("<" + element + ">");
        Line(module.enable ? "<Enable>true</Enable>" : "<Enable>false</Enable>");
        Line("<Name>" + Escaped(module.name) + "</Name>");
        if (module.type) Line("<Type>" + Escaped(*module.type) + "</Type>");
        Line("</" + element + ">");
    }

    std::string Finish() { return m_text + "</ZolanConfig>"; }

private:
    void Line(const std::string& line) { m_text += line + "\r\n"; }
    // The text as element content, escaped by the XML library.
    std::string Escaped(const std::string& text) const {
        return m_escaper.CreateTextNode(text).Xml();
    }

    std::string m_text;
    tolk::XmlDocument m_escaper = tolk::XmlDocument::Create();
};

// A module that a system configuration names in `slot`, with its Name read
// from Z\<module configuration>.
Module NamedModule(const std::string& configuration, const char* slot, const char* defaultName) {
    Module module;
    if (auto name = SecondaryName(configuration, slot)) {
        module.enable = true;
        module.name = ReadText(KeyBelow(kZolanConfigurationsKey, {*name}), "Name", defaultName);
    }
    return module;
}

void AppendPumpSlots(ConfigurationText& text, const std::string& configuration) {
    int multiPumps = ReadMultiPumps();
    std::string systems[4];
    for (int k = 0; k < 4; ++k) {
        systems[k] = multiPumps > 1 ? SingleSystemName(configuration, k + 1) : configuration;
    }
    std::string value = SlotValue(systems[0], "Vordel1");
    Module slot{true, ReadText(ModuleKey(value), "Name", "Chromatographic Pump"), TypeOf(value)};
    text.Append("Vordel1", slot);
    for (int n = 2; n <= 4; ++n) {
        std::string slotName = tolk::Format("Vordel%d", n);
        if (auto named = SecondaryName(configuration, slotName.c_str())) {
            slot.enable = true;
            slot.name = ReadText(ModuleKey(*named), "Name", "Column Regeneration Pump");
            slot.type = TypeBeforeHash(*named).value_or(ModelWord(SlotValue(systems[0], slotName)));
        } else if (multiPumps > 1) {
            // The pump of another single-pump system: its name stays the
            // one of the slot before.
            slot.enable = false;
            slot.type = ModelWord(SlotValue(systems[n - 1], "Vordel1"));
        } else {
            slot = Module{false, kNotInstalled, "None"};
        }
        text.Append(slotName, slot);
    }
}

void AppendPexinPumps(ConfigurationText& text, const std::string& configuration) {
    std::optional<std::string> pexin = SecondaryName(configuration, "Pexin");
    const struct {
        const char* letter;
        const char* defaultName;
    } pumps[] = {{"A", "Makeup Pump"}, {"B", "B"}, {"C", "C"}};
    for (const auto& pump : pumps) {
        Module module;
        if (pexin) {
            OptionalKey key = KeyBelow(kZolanConfigurationsKey, {*pexin, pump.letter});
            module.enable = key && GetRegistryInt(*key, "Enable", 0) != 0;
            module.name = ReadText(key, "Name", pump.defaultName);
        }
        text.Append(std::string("Pexin") + pump.letter, module);
    }
}

}  // namespace

std::string RegistryConfigurationXml(const std::string& configuration) {
    ConfigurationText text;
    AppendPumpSlots(text, configuration);
    text.Append("Rivok", NamedModule(configuration, "Rivok", "Column/Rivok"));
    AppendPexinPumps(text, configuration);
    std::string sampler = GetRegistryString(kSampleManagerKey, "AUTOSAMPLER", "");
    text.Append("Brannock", {sampler == "HalvorBrannock" || sampler == "HalvorSelvan", sampler});
    text.Append("Corrin", NamedModule(configuration, "Keldon", "Column Heater"));
    return text.Finish();
}

int ReadMultiPumps() {
    return GetRegistryInt(kMultiPumpsKey, "MultiPumps", 1);
}
