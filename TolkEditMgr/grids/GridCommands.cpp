/*
 * Ties each undo step to the grid method that both performs and reverses it: Execute passes the
 * type and the command itself on, and the method's result comes back unchanged. A null grid ends
 * in false before a call is made. Names go through CachedName into a static string per class, so
 * the objects of one class share a single loaded name. The undo list gives up ownership of a step
 * through TakeNewest.
 */
#include "TolkEditMgr/grids/GridCommands.h"

#include "TolkCommon/controls/EditorStrings.h"
#include "TolkEditMgr/grids/TableGridModel.h"

const std::string& GridCommand::CachedName(std::string& cache, unsigned id) {
    if (cache.empty()) {
        cache = tolk::LoadEditorString(id);
        // The blank marks the name as already looked up; an empty cache would load the string
        // again at the next call.
        if (cache.empty()) cache.assign(1, ' ');
    }
    return cache;
}

bool CInsertRowCmd::Execute(TableGridModel* grid, int type) {
    return grid && grid->InsertRow(type, this);
}

const std::string& CInsertRowCmd::GetName() const {
    static std::string name;
    return CachedName(name, kInsertRowName);
}

bool CAppendRowCmd::Execute(TableGridModel* grid, int type) {
    return grid && grid->AppendRow(type, this);
}

const std::string& CAppendRowCmd::GetName() const {
    static std::string name;
    return CachedName(name, kAppendRowName);
}

bool CClearTableCmd::Execute(TableGridModel* grid, int type) {
    return grid && grid->ClearTable(type, this);
}

const std::string& CClearTableCmd::GetName() const {
    static std::string name;
    return CachedName(name, kClearTableName);
}

bool CDeleteRowCmd::Execute(TableGridModel* grid, int type) {
    return grid && grid->DeleteSelectedRows(type, this);
}

const std::string& CDeleteRowCmd::GetName() const {
    static std::string name;
    return CachedName(name, kDeleteRowName);
}

bool CCutRowCmd::Execute(TableGridModel* grid, int type) {
    return grid && grid->CutRows(type, this);
}

const std::string& CCutRowCmd::GetName() const {
    static std::string name;
    return CachedName(name, kCutRowName);
}

bool CPasteRowCmd::Execute(TableGridModel* grid, int type) {
    return grid && grid->PasteRows(type, this);
}

const std::string& CPasteRowCmd::GetName() const {
    static std::string name;
    return CachedName(name, kPasteRowName);
}

std::unique_ptr<GridCommand> GridUndoList::TakeNewest() {
    if (m_steps.empty()) return nullptr;
    // The step leaves the list before the caller can run it, so code that looks at the list
    // meanwhile sees just the older steps.
    auto newest = std::move(m_steps.back());
    m_steps.pop_back();
    return newest;
}
