/*
 * Moves gradient rows between grid and table and keeps the solvent combos on one shared list. The
 * public gradient methods for both table types forward to three templates, and the overloads of
 * LoadGridRow and SaveGridRow pick the grid call that suits the table.
 */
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
        // The collection is given plain pointers, so each list is allocated on its own and keeps
        // its address while the vector grows. m_solvents is declared after the lists and is
        // therefore destroyed before them.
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
    // The combos' texts enter the list before it is stored; in the other order the registry would
    // miss them.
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
    // Call ReadPressureUnits first: until then the factor is 1 and the limits stay in psi.
    for (HalvorXmlInt* limit : limits) limit->Localize(m_pressureFactor);
}

namespace {

// The grid's row exchange for each kind of gradient table.
bool LoadGridRow(GradientGrid& grid, int row, ZolanGradient& table) {
    return grid.LoadRow(row, &table);
}
bool LoadGridRow(GradientGrid& grid, int row, TamberGradient& table) {
    return grid.LoadTamberRow(row, &table);
}
bool SaveGridRow(GradientGrid& grid, int row, ZolanGradient& table, bool checkOnly) {
    return grid.SaveRow(row, &table, checkOnly);
}
bool SaveGridRow(GradientGrid& grid, int row, TamberGradient& table, bool checkOnly) {
    return grid.SaveTamberRow(row, &table, checkOnly);
}

}  // namespace

template <class Table>
void MobilePhaseCore::LoadRows(Table& table, bool appendWhenEmpty) {
    m_grid.ClearGrid();
    if (appendWhenEmpty && table.GetRowCount(true, nullptr) == 0) table.AppendRow(false, nullptr);
    // The body is empty because LoadGridRow does the work in the condition; its first false ends
    // the loop.
    for (int row = 0; LoadGridRow(m_grid, row, table); ++row) {
    }
}

template <class Table>
bool MobilePhaseCore::RowsDiffer(Table& table) {
    const unsigned filled = m_grid.CountFilledRows();
    // An added or removed row shows in the count alone: 3 filled rows against 4 in the table
    // differ without a look at the values.
    if (int(filled) != table.GetRowCount(true, nullptr)) return true;
    for (unsigned row = 0; row < filled; ++row) {
        // With checkOnly true the call compares, and true means that the row differs.
        if (SaveGridRow(m_grid, int(row), table, true)) return true;
    }
    return false;
}

template <class Table>
void MobilePhaseCore::SaveRows(Table& table) {
    // Emptying the table first keeps old rows from surviving a shorter gradient: 5 rows saved over
    // by 3 leave 3. A grid without filled rows leaves the table empty.
    table.RemoveAll(nullptr);
    const unsigned filled = m_grid.CountFilledRows();
    for (unsigned row = 0; row < filled; ++row) SaveGridRow(m_grid, int(row), table, false);
}

void MobilePhaseCore::LoadGradient(ZolanGradient& table, bool appendWhenEmpty) {
    LoadRows(table, appendWhenEmpty);
}

void MobilePhaseCore::LoadGradient(TamberGradient& table, bool appendWhenEmpty) {
    LoadRows(table, appendWhenEmpty);
}

bool MobilePhaseCore::GradientDiffers(ZolanGradient& table) {
    return RowsDiffer(table);
}

bool MobilePhaseCore::GradientDiffers(TamberGradient& table) {
    return RowsDiffer(table);
}

void MobilePhaseCore::SaveGradient(ZolanGradient& table) {
    SaveRows(table);
}

void MobilePhaseCore::SaveGradient(TamberGradient& table) {
    SaveRows(table);
}
