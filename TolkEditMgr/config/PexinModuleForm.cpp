/*
 * Holds the choices for the three pumps of one module as list selections. Setup puts the stored
 * sizes in milliliter-free raw form into the same array that Initialise then rewrites as entry
 * indexes, so Initialise runs once after each Setup and before the getters. A second run would
 * take the indexes 0 to 2 for sizes and select nothing.
 */
#include "TolkEditMgr/config/PexinModuleForm.h"

#include <algorithm>
#include <cstdlib>

#include "Platform/text/Format.h"

namespace {

constexpr int kDefaultHeadSize = 100;

}  // namespace

const std::vector<std::string>& PexinModuleForm::HeadSizeEntries() {
    static const std::vector<std::string> entries{"50", "100", "225"};
    return entries;
}

const std::vector<std::string>& PexinModuleForm::ContributionEntries() {
    static const std::vector<std::string> entries{"None", "%A", "%B"};
    return entries;
}

void PexinModuleForm::Setup(const std::array<bool, kPumpCount>& enabled,
                            const std::array<int, kPumpCount>& headSizes,
                            const std::array<std::string, kPumpCount>& contributions) {
    m_enabled = enabled;
    m_headSizeIndex = headSizes;
    m_contribution = contributions;
}

void PexinModuleForm::Initialise() {
    // A size without an entry selects nothing (it is not taken for an
    // index, which a stored 0, 1 or 2 would otherwise be).
    const std::vector<std::string>& sizes = HeadSizeEntries();
    for (int& index : m_headSizeIndex) {
        const auto found = std::find(sizes.begin(), sizes.end(), std::to_string(index));
        // A stored 225 becomes index 2; a stored 75 becomes -1, which GetHeadSize later answers
        // with the default.
        index = found == sizes.end() ? -1 : static_cast<int>(found - sizes.begin());
    }
    // The lists show the entry that begins with the stored text; what they
    // show is what OK takes.
    for (int pump = 0; pump < kPumpCount; ++pump) {
        const int shown = ContributionIndex(pump);
        m_contribution[static_cast<size_t>(pump)] =
            shown < 0 ? std::string() : ContributionEntries()[static_cast<size_t>(shown)];
    }
}

int PexinModuleForm::ContributionIndex(int pump) const {
    const std::string& text = m_contribution[static_cast<size_t>(pump)];
    const std::vector<std::string>& entries = ContributionEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // The entry has to begin with the stored text, not the reverse, and the first match wins:
        // "%" alone gives "%A".
        if (tolk::StartsWithNoCase(entries[i], text)) return static_cast<int>(i);
    }
    return -1;
}

int PexinModuleForm::GetHeadSize(int pump) const {
    if (pump < 0 || pump >= kPumpCount) return kDefaultHeadSize;
    const int index = m_headSizeIndex[static_cast<size_t>(pump)];
    const std::vector<std::string>& sizes = HeadSizeEntries();
    // Covers both the -1 of an unknown size and an index set from outside the list.
    if (index < 0 || static_cast<size_t>(index) >= sizes.size()) return kDefaultHeadSize;
    return std::atoi(sizes[static_cast<size_t>(index)].c_str());
}
