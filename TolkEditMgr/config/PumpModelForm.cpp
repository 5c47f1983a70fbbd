/*
 * Works out which models and head sizes a pump can be given and which are selected. Setup stores
 * the inputs, Initialise builds the lists from them, the change handlers move the selections, and
 * OnOK turns the selections into results. The stored head size stays untouched until OnOK
 * overwrites it.
 */
#include "TolkEditMgr/config/PumpModelForm.h"

#include <algorithm>
#include <cstdlib>

#include "Platform/text/Format.h"

namespace {

// Runs parallel to kFennickHeadSizes: the same index names a model and its size, so both lists
// keep one order and length.
const std::vector<std::string> kFennickModels{
    "FennickLite Binary HPLC Pump", "Fennick Binary HPLC Pump", "FennickPlus Binary HPLC Pump"};
const std::vector<std::string> kFennickHeadSizes{"50", "100", "225"};

struct TamberModel {
    const char* model;
    std::vector<std::string> headSizes;
};
// In the order a head size without its own models lists them.
const std::vector<TamberModel> kTamberModels{
    {"Pallin Pump", {"50"}}, {"Pinnet Pump", {"50"}}, {"Tamber Pump", {"100", "225"}},
    {"Delvorn", {"500"}},    {"Sallet", {"500"}},     {"Sallevo", {"1000"}},
};
const std::vector<std::string> kAnyTamberHeadSize{"50", "100", "225", "400", "500", "1000"};

int FennickIndexOf(int headSize) {
    if (headSize == 50) return 0;
    // Sizes other than 50 and 225 select the middle model, so a stored 0 shows as 100.
    return headSize == 225 ? 2 : 1;
}

}  // namespace

std::vector<std::string> TamberHeadSizes(const std::string& model) {
    for (const TamberModel& entry : kTamberModels) {
        if (model == entry.model) return entry.headSizes;
    }
    return kAnyTamberHeadSize;
}

std::vector<std::string> TamberModelsForHeadSize(int headSize) {
    const std::string size = std::to_string(headSize);
    std::vector<std::string> models;
    for (const TamberModel& entry : kTamberModels) {
        // Sizes are compared as text: 500 gives "Delvorn" and "Sallet", while 400 matches no model
        // and leads to the full list below.
        if (std::find(entry.headSizes.begin(), entry.headSizes.end(), size) !=
            entry.headSizes.end()) {
            models.push_back(entry.model);
        }
    }
    if (models.empty()) {
        for (const TamberModel& entry : kTamberModels) models.push_back(entry.model);
    }
    return models;
}

void PumpModelForm::Setup(int pumpRow, int headSize, const std::string& instrumentType) {
    m_pumpRow = pumpRow;
    m_headSize = headSize;
    m_instrumentType = instrumentType;
}

void PumpModelForm::Initialise() {
    if (IsFennick()) {
        m_caption = tolk::Format("Halvor %s (%d)", kFennickModels[1].c_str(), m_pumpRow + 1);
        m_models = kFennickModels;
        m_headSizes = kFennickHeadSizes;
        m_modelIndex = m_headSizeIndex = FennickIndexOf(m_headSize);
        return;
    }
    m_caption = tolk::Format("Halvor Tamber Family Pump (%d)", m_pumpRow + 1);
    m_models = TamberModelsForHeadSize(m_headSize);
    // This one-entry list only carries the stored size into OnModelChanged, which replaces it. A
    // stored 225 offers "Tamber Pump", whose sizes are 100 and 225, and ends at index 1. A stored
    // 400 starts at "Pallin Pump" and ends at its only size, 50.
    m_headSizes = {std::to_string(m_headSize)};
    m_modelIndex = m_headSizeIndex = 0;
    OnModelChanged(m_modelIndex);
}

void PumpModelForm::OnModelChanged(int index) {
    m_modelIndex = index;
    if (IsFennick()) {
        m_headSizeIndex = m_modelIndex;
        return;
    }
    // The selected size is read before its list is replaced, so that it can be found again among
    // the new model's sizes.
    const std::string noted = Entry(m_headSizes, m_headSizeIndex);
    m_headSizes = TamberHeadSizes(Entry(m_models, m_modelIndex));
    const auto found = std::find(m_headSizes.begin(), m_headSizes.end(), noted);
    m_headSizeIndex = noted.empty() || found == m_headSizes.end()
                          ? 0
                          : static_cast<int>(found - m_headSizes.begin());
}

void PumpModelForm::OnOK() {
    // Without a valid selection Entry gives an empty text, and the head size becomes 0.
    m_headSize = std::atoi(Entry(m_headSizes, m_headSizeIndex).c_str());
    m_modelName = Entry(m_models, m_modelIndex);
}

std::string PumpModelForm::Entry(const std::vector<std::string>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                  : std::string();
}
