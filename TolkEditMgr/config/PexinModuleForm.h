// What the Pexin module dialog shows and decides, without a window: for each
// of the Lusk pumps A, B and C of a Pexin module its pump-head size (50, 100
// or 225 µL) and its chromatographic flow contribution ("None", "%A" or
// "%B": whether its flow counts as none of the gradient, as solvent A or as
// solvent B). The configuration dialog reads and writes the values below the
// Pexin module's configuration (<module>\A, \B, \C: `HeadSize`,
// `Contributor`), for disabled pumps too; the Pexin pages read the
// contributions back.
#pragma once

#include <array>
#include <string>
#include <vector>

class PexinModuleForm {
public:
    static constexpr int kPumpCount = 3;

    // The entries of every head-size list and every contribution list.
    static const std::vector<std::string>& HeadSizeEntries();
    static const std::vector<std::string>& ContributionEntries();

    // The pumps' enabled flags, stored head sizes and contribution texts.
    void Setup(const std::array<bool, kPumpCount>& enabled,
               const std::array<int, kPumpCount>& headSizes,
               const std::array<std::string, kPumpCount>& contributions);
    // Turns each head size into the index of its entry (a size that has
    // none selects nothing) and selects each contribution
    // entry that begins with the stored text (none when none does).
    void Initialise();

    // The lists of a disabled pump are disabled.
    bool Enabled(int pump) const { return m_enabled[static_cast<size_t>(pump)]; }
    int HeadSizeIndex(int pump) const { return m_headSizeIndex[static_cast<size_t>(pump)]; }
    int ContributionIndex(int pump) const;

    // The user's choices.
    void SetHeadSizeIndex(int pump, int index) {
        m_headSizeIndex[static_cast<size_t>(pump)] = index;
    }
    void SetContribution(int pump, const std::string& text) {
        m_contribution[static_cast<size_t>(pump)] = text;
    }

    // The selected head size of pump 0 to 2; 100 for another pump or
    // without a valid selection.
    int GetHeadSize(int pump) const;
    // The contribution text (empty when none is selected).
    const std::string& Contribution(int pump) const {
        return m_contribution[static_cast<size_t>(pump)];
    }

private:
    std::array<int, kPumpCount> m_headSizeIndex{-1, -1, -1};
    std::array<bool, kPumpCount> m_enabled{true, true, true};
    std::array<std::string, kPumpCount> m_contribution;
};
