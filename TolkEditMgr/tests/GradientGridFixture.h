// A method with an Ixtal pump in slot 1, a Tamber pump in slot 2 and a
// Fennick pump in slot 3, loaded from the default method, and the gradient
// grids over it. Gradient rows are put into the document and read back as
// the texts of their cells; message boxes are collected, not shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/com/CComBSTR.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkEditMgr/grids/GradientGrid.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanMethod.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace tolk::testing {

// Cell texts of a table, row by row.
using CellRows = std::vector<std::vector<std::string>>;

// Builds one method with three pumps and gives tests two independent views of a gradient table:
// the texts in the document and the cells of a grid. A test usually fills the document with
// PutRows, loads a grid from it, compares or saves, and reads either side back as CellRows. The
// kind of grid selects the slot, the module's element, the columns and the load and save calls, so
// the same kind must be used throughout. Rows count from 0 in these helpers and from 1 in the
// grid's cells and in XPath.
class GradientGridFixture : public QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        SetInstrumentModelID("Zolan");
        CreateRegistryKey(kInstrumentsRegistryKey);
        ASSERT_TRUE(ProvideInstalledData());
        // The slots are filled before the method is created and initialized, so that it is loaded
        // with these pumps in place.
        FillSlot("Vordel2", "Tamber_2");
        FillSlot("Vordel3", "Fennick_3");
        m_previousHook = SetMessageBoxHook([this](MessageBoxRequest& request) {
            m_boxes.push_back(request.text);
            m_icons.push_back(request.icon);
        });
        method = std::make_unique<ZolanMethod>("Vordel_1", nullptr);
        CComBSTR empty("");
        ASSERT_TRUE(method->Initialize(empty));
    }
    void TearDown() override {
        // The hook writes into this fixture's members, so it must not stay installed after the
        // test.
        SetMessageBoxHook(m_previousHook);
        method.reset();
        QtWidgetTest::TearDown();
    }

    // A grid of the kind over the method, for the pump of its kind's slot.
    std::unique_ptr<GradientGrid> MakeGrid(int kind) {
        // The slots 0, 1 and 2 match the module names of ModuleOf. The grid keeps working on the
        // fixture's method and must not be used once TearDown has released it.
        const int slot = kind == GradientGrid::kIxtal ? 0 : kind == GradientGrid::kTamber ? 1 : 2;
        auto grid = std::make_unique<GradientGrid>(kind, slot);
        grid->AttachToPage(nullptr, method.get());
        grid->SetShown(true);
        return grid;
    }
    static const char* ModuleOf(int kind) {
        return kind == GradientGrid::kIxtal    ? "Vordel1"
               : kind == GradientGrid::kTamber ? "Tamber-2"
                                               : "Fennick-3";
    }
    // The order matters: the position of a name here is the position of its text in a row of
    // CellRows. A Tamber row has six texts, the others four.
    static std::vector<std::string> ColumnsOf(int kind) {
        if (kind == GradientGrid::kTamber) {
            return {"Time", "Flow", "CompositionB", "CompositionC", "CompositionD", "Curve"};
        }
        return {"Time", "Flow", "CompositionB", "Curve"};
    }
    std::string RowQuery(int kind, std::size_t row) const {
        // The parentheses make the index count over all rows found, not within each parent. Row 0
        // becomes [1], as XPath counts from 1.
        return "(//" + std::string(ModuleOf(kind)) + "/GradientTable/GradientRow)[" +
               std::to_string(row + 1) + "]";
    }

    // Replaces the table's rows by these cell texts.
    void PutRows(int kind, HalvorXmlTable& table, const CellRows& rows) {
        // The table must belong to the given kind, because rows are appended to the table but
        // their cells are looked up by kind. Each row needs a text for every column, as the index
        // is not checked.
        table.RemoveAll(nullptr);
        const auto columns = ColumnsOf(kind);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            ASSERT_TRUE(table.AppendRow(false, nullptr));
            for (std::size_t c = 0; c < columns.size(); ++c) {
                XmlNode cell =
                    method->DomPtr().SelectSingleNode(RowQuery(kind, r) + "/" + columns[c]);
                ASSERT_TRUE(cell);
                cell.SetText(rows[r][c]);
            }
        }
        table.GetRowCount(true, nullptr);
    }
    CellRows ReadRows(int kind) {
        CellRows rows;
        const auto columns = ColumnsOf(kind);
        // Ends at the first row that is not found, so an empty table gives an empty list. A
        // missing cell reads as (none), which keeps it apart from one with empty text.
        for (std::size_t r = 0; method->DomPtr().SelectSingleNode(RowQuery(kind, r)); ++r) {
            rows.emplace_back();
            for (const auto& column : columns) {
                XmlNode cell = method->DomPtr().SelectSingleNode(RowQuery(kind, r) + "/" + column);
                rows.back().push_back(cell ? cell.Text() : "(none)");
            }
        }
        return rows;
    }

    // As the pages load, compare and save the grid.
    static void LoadGrid(GradientGrid& grid) {
        grid.ClearGrid();
        // The row after the last one makes LoadOne return false, which ends the loop.
        for (int row = 0; LoadOne(grid, row); ++row) {
        }
    }
    static bool LoadOne(GradientGrid& grid, int row) {
        return grid.Kind() == GradientGrid::kTamber ? grid.LoadTamberRow(row, grid.TamberTable())
                                                    : grid.LoadRow(row, grid.TwoSolventTable());
    }
    static bool SaveOne(GradientGrid& grid, int row, bool checkOnly) {
        return grid.Kind() == GradientGrid::kTamber
                   ? grid.SaveTamberRow(row, grid.TamberTable(), checkOnly)
                   : grid.SaveRow(row, grid.TwoSolventTable(), checkOnly);
    }
    static bool GridDiffers(GradientGrid& grid) {
        bool differs = false;
        for (unsigned row = 0; row < grid.CountFilledRows(); ++row) {
            // SaveOne stands before the || so that it runs for every filled row. With the operands
            // swapped, the check would stop calling it after the first difference.
            differs = SaveOne(grid, int(row), true) || differs;
        }
        return differs;
    }
    static void SaveGrid(GradientGrid& grid, HalvorXmlTable& table) {
        // The old rows go first, then the filled ones are written from row 0 on. The table has to
        // be the grid's own, since SaveOne takes its table from the grid.
        table.RemoveAll(nullptr);
        for (unsigned row = 0; row < grid.CountFilledRows(); ++row) SaveOne(grid, int(row), false);
    }

    // The grid's cells of rows 1..RowCount(), as stored.
    static CellRows GridRows(const GradientGrid& grid) {
        CellRows rows;
        for (unsigned r = 1; r <= grid.RowCount(); ++r) {
            rows.emplace_back();
            for (unsigned c = 1; c <= grid.ColumnCount(); ++c) {
                rows.back().push_back(grid.Cell(r, c)->value);
            }
        }
        return rows;
    }

    std::unique_ptr<ZolanMethod> method;
    // Filled together by the hook, so an index names the same box in both lists.
    std::vector<std::string> m_boxes;
    std::vector<MessageBoxIcon> m_icons;

private:
    MessageBoxHook m_previousHook;
};

}  // namespace tolk::testing
