#include "TolkInstr/status/StatusDisplayNames.h"

#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "Platform/registry/RegistryStore.h"
#include "Platform/text/Format.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/ZolanXmlStatusDetail.h"

namespace {

std::string ReadDisplayName(const std::string& system, const std::string& slot, char pumpLetter) {
    try {
        std::string configuration = ZolanSlotConfiguration(system.c_str(), slot.c_str());
        if (configuration.empty()) return "Error";
        if (pumpLetter != '\0') configuration += std::string("\\") + pumpLetter;
        return ZolanXmlStatusDetail::GetValueFromRegistry(kZolanConfigurationsKey, configuration,
                                                          "Name");
    } catch (...) {
        return "Error";
    }
}

// The names read from one version of the registry file: every poll names
// the same modules, and the names change only with the file.
class NamesOfOneVersion {
public:
    using Slot = std::tuple<std::string, std::string, char>;

    std::optional<std::string> Find(uint64_t version, const Slot& slot) {
        std::lock_guard hold(m_lock);
        if (version != m_version) return std::nullopt;
        auto found = m_names.find(slot);
        if (found == m_names.end()) return std::nullopt;
        return found->second;
    }
    // A name read while the file was at `version` (or at a later one, which
    // is then never asked for at `version` again); one read for a version
    // that the kept names have already left behind is not kept.
    void Keep(uint64_t version, const Slot& slot, const std::string& name) {
        std::lock_guard hold(m_lock);
        if (version < m_version) return;
        if (version > m_version) {
            m_names.clear();
            m_version = version;
        }
        m_names[slot] = name;
    }

private:
    std::mutex m_lock;
    uint64_t m_version = 0;
    std::map<Slot, std::string> m_names;
};

}  // namespace

std::string StatusDisplayName(int pumpIndex, const std::string& slot, char pumpLetter) {
    const std::string system = tolk::Format("Vordel_%d", (pumpIndex == -1 ? 0 : pumpIndex) + 1);
    const std::optional<uint64_t> version = tolk::RegistryStore::Instance().Version();
    if (!version) return ReadDisplayName(system, slot, pumpLetter);
    static auto* names = new NamesOfOneVersion;  // status threads may poll while the process ends
    const NamesOfOneVersion::Slot key{system, slot, pumpLetter};
    if (std::optional<std::string> kept = names->Find(*version, key)) return *kept;
    std::string name = ReadDisplayName(system, slot, pumpLetter);
    names->Keep(*version, key, name);
    return name;
}
