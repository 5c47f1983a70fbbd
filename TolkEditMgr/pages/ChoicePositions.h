// Choice variables shown in drop-down lists (switch states, the vent valve,
// the chart outputs): each list shows choice list 0 of its variable and the
// page keeps the selected entry's position, -1 for none.
//
// A stored value that is no listed choice shows no selection and, left so,
// is neither a change nor written; an entry the user chooses there differs
// from it and is written.
#pragma once

#include <vector>

class HalvorXmlEnum;

using ChoiceVariables = std::vector<HalvorXmlEnum*>;

// The positions of the variables' stored choices in list 0.
std::vector<int> StoredChoicePositions(const ChoiceVariables& variables);
// Whether a position differs from its variable's stored choice.
bool ChoicePositionsDiffer(const ChoiceVariables& variables, const std::vector<int>& positions);
// Each variable takes the choice at its position; -1 writes nothing.
void SaveChoicePositions(const ChoiceVariables& variables, const std::vector<int>& positions);
