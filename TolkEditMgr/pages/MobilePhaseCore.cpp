#include "TolkEditMgr/pages/MobilePhaseCore.h"

#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/xml/HalvorXmlInt.h"
#include "TolkXML/MethodTables.h"

namespace {

constexpr const char* kSolventInstrument = "Zolan";
constexpr const char* kSolventList = "Solvents";

}  // namespace

MobilePhaseCore::MobilePhaseCore(int gridKind, int slot, int solventCount)
    : m_grid(gridKind, slot) {
    for (int i = 0; i < solventCount; ++i) {
        m_solventLists.push_back(std::make_unique<MruList>());
        m_solvents.AddTail(m_solventLists.back().get());
    }
}

void MobilePhaseCore::AttachSolventCombo(int index, tolk::ComboBoxControl* combo) {
    SolventList(index).Attach(combo);
}

void MobilePhaseCore::LoadSolventList() {
    m_solvents.GetRegistrySolvents(kSolventInstrument, kSolventList);
}

void MobilePhaseCore::StoreSolventList() {
    m_solvents.UpdateComboLists();
    m_solvents.UpdateRegistrySolvents();
}

void MobilePhaseCore::OnEditSolventList() {
    m_solvents.EditMruList();
}

void MobilePhaseCore::ReadPressureUnits() {
    GetRegistryPressureUnits(m_pressureUnit, &m_pressureFactor, nullptr);
}

void MobilePhaseCore::LocalizeLimits(std::initializer_list<HalvorXmlInt*> limits) const {
    for (HalvorXmlInt* limit : limits) limit->Localize(m_pressureFactor);
}

void MobilePhaseCore::LoadGradient(ZolanGradient& table, bool appendWhenEmpty) {
    m_grid.ClearGrid();
    if (appendWhenEmpty && table.GetRowCount(true, nullptr) == 0) table.AppendRow(false, nullptr);
    for (int row = 0; m_grid.LoadRow(row, &table); ++row) {
    }
}

bool MobilePhaseCore::GradientDiffers(ZolanGradient& table) {
    const unsigned filled = m_grid.CountFilledRows();
    if (int(filled) != table.GetRowCount(true, nullptr)) return true;
    for (unsigned row = 0; row < filled; ++row) {
        if (m_grid.SaveRow(int(row), &table, true)) return true;
    }
    return false;
}

void MobilePhaseCore::SaveGradient(ZolanGradient& table) {
    table.RemoveAll(nullptr);
    const unsigned filled = m_grid.CountFilledRows();
    for (unsigned row = 0; row < filled; ++row) m_grid.SaveRow(int(row), &table, false);
}
