// MobilePhaseCore: what the mobile-phase pages of the pumps share (Ixtal,
// Fennick and Tamber pumps): the solvent-name combos, the pressure limits in
// the locale's unit and the gradient table in a gradient grid (the
// two-solvent table, or the Tamber pump's with solvents B to D).
//
// - Solvent names: the page's combos (A, B, ... in that order) are members
//   of one MruListCollection over the registry list "Solvents" of "Zolan";
//   loading fills every combo with it, StoreSolventList puts each combo's
//   text at the head and stores the list, OnEditSolventList lets the user
//   edit it as text. The combos are the page widget's, attached once made.
// - Pressure limits are stored in psi and shown in the unit of the registry
//   pressure locale (GetRegistryPressureUnits): the limit variables get the
//   locale's factor (HalvorXmlInt::Localize), so they read and write local
//   units from then on.
// - Gradient: a table without a row gains one when it is first loaded, so
//   that the grid always shows the initial row; the grid's filled rows are
//   compared with the table row by row and saved whole.
//
// Plain C++ on the GUI thread; the method must outlive the grid's use of it.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "TolkCommon/controls/MruList.h"
#include "TolkEditMgr/grids/GradientGrid.h"

class HalvorXmlInt;
class TamberGradient;

namespace tolk {
class ComboBoxControl;
}

class MobilePhaseCore {
public:
    // The grid of `gridKind` (GradientGrid::Kind) for pump slot `slot`, and
    // `solventCount` solvent combos.
    MobilePhaseCore(int gridKind, int slot, int solventCount);

    GradientGrid& Grid() { return m_grid; }

    // Solvent combo `index` (0 for A) is shown in `combo` (not owned).
    void AttachSolventCombo(int index, tolk::ComboBoxControl* combo);
    MruList& SolventList(int index) { return *m_solventLists.at(static_cast<size_t>(index)); }
    // Loads the shared list and fills every combo.
    void LoadSolventList();
    // Every combo's text goes to the head of the shared list (the last
    // combo's first), which is stored in the registry.
    void StoreSolventList();
    // The list editor of the collection; on OK every combo keeps its choice.
    void OnEditSolventList();

    // Reads the pressure locale: unit name ("psi") and factor (1).
    void ReadPressureUnits();
    const std::string& PressureUnit() const { return m_pressureUnit; }
    float PressureFactor() const { return m_pressureFactor; }
    // The limit variables read and write local units.
    void LocalizeLimits(std::initializer_list<HalvorXmlInt*> limits) const;

    // Empties the grid and loads every row of the table; a table without a
    // row gains one first (`appendWhenEmpty`). The two-solvent table of the
    // Ixtal and Fennick kinds, or the Tamber kind's.
    void LoadGradient(ZolanGradient& table, bool appendWhenEmpty);
    void LoadGradient(TamberGradient& table, bool appendWhenEmpty);
    // Whether the grid's filled rows differ from the table's rows.
    bool GradientDiffers(ZolanGradient& table);
    bool GradientDiffers(TamberGradient& table);
    // The table becomes the grid's filled rows.
    void SaveGradient(ZolanGradient& table);
    void SaveGradient(TamberGradient& table);

private:
    template <class Table>
    void LoadRows(Table& table, bool appendWhenEmpty);
    template <class Table>
    bool RowsDiffer(Table& table);
    template <class Table>
    void SaveRows(Table& table);

    GradientGrid m_grid;
    std::vector<std::unique_ptr<MruList>> m_solventLists;
    MruListCollection m_solvents;
    std::string m_pressureUnit = "psi";
    float m_pressureFactor = 1;
};
