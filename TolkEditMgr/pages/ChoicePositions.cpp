/*
 * Translates between choice variables and list positions. Loading, comparing and saving pair the
 * two vectors by index, so callers must pass the variables in the same order each time.
 */
#include "TolkEditMgr/pages/ChoicePositions.h"

#include "TolkCommon/xml/HalvorXmlEnum.h"

namespace {

int StoredPosition(HalvorXmlEnum& variable) {
    variable.SetActiveChoiceList(0);
    variable.NativeString();  // the element as it stands now
    return variable.GetComboBoxPosition(nullptr, nullptr);
}

}  // namespace

std::vector<int> StoredChoicePositions(const ChoiceVariables& variables) {
    std::vector<int> positions;
    for (HalvorXmlEnum* variable : variables) positions.push_back(StoredPosition(*variable));
    return positions;
}

bool ChoicePositionsDiffer(const ChoiceVariables& variables, const std::vector<int>& positions) {
    // The shorter vector sets the end: with 2 variables and 3 positions, only indexes 0 and 1 are
    // compared.
    for (size_t i = 0; i < variables.size() && i < positions.size(); ++i) {
        if (StoredPosition(*variables[i]) != positions[i]) return true;
    }
    return false;
}

void SaveChoicePositions(const ChoiceVariables& variables, const std::vector<int>& positions) {
    for (size_t i = 0; i < variables.size() && i < positions.size(); ++i) {
        if (positions[i] < 0) continue;
        // A position without a choice string leaves its variable as it was.
        if (const OLECHAR* choice = variables[i]->GetChoiceString(positions[i], 0)) {
            *variables[i] = choice;
        }
    }
}
