// The undo steps of the editor's grids. Every row step that changes a table
// records one command in the grid's undo list after it did its work; the
// command keeps what reversing needs (a row, a range, the text of removed
// rows in the grid's text form) and hands the reversal back to the grid's
// step with type kGridUndo. There is no redo: a reversal records nothing.
//
// The undo list owns its commands. Undo takes the newest out, runs it once
// and destroys it; the grid's undo item walks the list from the newest and
// destroys steps it does not know (see TableGridModel::UpdateUndoItem).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TolkEditMgr/grids/GridCell.h"

class TableGridModel;

// Command types of the row steps; any other type does nothing.
enum GridCommandType : int { kGridDo = 0, kGridUndo = 2 };

// String ids of the steps' names, in the order the undo item compares them.
enum GridStepName : unsigned {
    kClearTableName = 117,
    kDeleteRowName = 120,
    kInsertRowName = 121,
    kAppendRowName = 108,
    kCutRowName = 119,
    kPasteRowName = 137,
};

class GridCommand {
public:
    GridCommand() = default;
    virtual ~GridCommand() = default;
    GridCommand(const GridCommand&) = delete;
    GridCommand& operator=(const GridCommand&) = delete;

    // Calls the grid's step that recorded the command with (type, this) and
    // returns its result; false and nothing done without a grid.
    virtual bool Execute(TableGridModel* grid, int type) = 0;
    // The step's name from the editor's string table, loaded at the first
    // call and kept; " " when the table has none.
    virtual const std::string& GetName() const = 0;

protected:
    static const std::string& CachedName(std::string& cache, unsigned id);
};

class CInsertRowCmd final : public GridCommand {
public:
    explicit CInsertRowCmd(unsigned row) : m_row(row) {}
    bool Execute(TableGridModel* grid, int type) override;
    const std::string& GetName() const override;

    unsigned m_row;
};

class CAppendRowCmd final : public GridCommand {
public:
    bool Execute(TableGridModel* grid, int type) override;
    const std::string& GetName() const override;
};

// A step that removed rows: their text and the range they came from.
class GridSnapshotCommand : public GridCommand {
public:
    std::string m_snapshot;
    CellRange m_range;
};

class CClearTableCmd final : public GridSnapshotCommand {
public:
    bool Execute(TableGridModel* grid, int type) override;
    const std::string& GetName() const override;
};

class CDeleteRowCmd final : public GridSnapshotCommand {
public:
    bool Execute(TableGridModel* grid, int type) override;
    const std::string& GetName() const override;
};

class CCutRowCmd final : public GridSnapshotCommand {
public:
    bool Execute(TableGridModel* grid, int type) override;
    const std::string& GetName() const override;
};

class CPasteRowCmd final : public GridCommand {
public:
    bool Execute(TableGridModel* grid, int type) override;
    const std::string& GetName() const override;

    CellRange m_target;
};

class GridUndoList {
public:
    void Add(std::unique_ptr<GridCommand> command) { m_steps.push_back(std::move(command)); }
    bool IsEmpty() const { return m_steps.empty(); }
    std::size_t Size() const { return m_steps.size(); }
    // The newest step, or null.
    GridCommand* Newest() const { return m_steps.empty() ? nullptr : m_steps.back().get(); }
    // Takes the newest step out of the list (null when empty).
    std::unique_ptr<GridCommand> TakeNewest();
    void Clear() { m_steps.clear(); }

private:
    std::vector<std::unique_ptr<GridCommand>> m_steps;
};
