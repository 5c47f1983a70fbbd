// EventPageModel: the base of the event pages' models. It loads the
// module's choices, run events and rows into its EventPageCore on the first
// activation, writes them back only when they differ, and completes the
// edit after the controls were read and the grid's table check passed
// (false when either fails: the edit stays open). Leaving the page runs the
// same reading and check.
//
// A page gives its module's values (ModuleValues) and may add values of its
// own: loaded with the others (LoadOwnValues), counting as a change
// (OwnValuesDiffer) and written along with a change (SaveMore); and a step
// before saving (BeforeSave).
#pragma once

#include "TolkEditMgr/pages/EventPageCore.h"
#include "TolkEditMgr/pages/PageModel.h"

class EventPageModel : public PageModel {
public:
    EventPageModel(PageOwner& owner, int gridKind, int index, int choiceCount)
        : PageModel(owner), m_core(gridKind, index, choiceCount) {}

    EventPageCore& Core() { return m_core; }
    EventGrid& Grid() { return m_core.Grid(); }
    // The module's choices, run events and event table.
    virtual EventPageValues ModuleValues() = 0;

    // The page's set-up: binds the grid to the module's event table.
    virtual void SetUp();

    void LoadFromMethod() override;
    void SaveToMethod() override;
    bool CompleteEdit() override;
    bool OnKillActive();

protected:
    // After the checks of CompleteEdit, before saving.
    virtual void BeforeSave() {}
    // Along with the core's values, before they are shown.
    virtual void LoadOwnValues() {}
    // Whether the page's own values differ from the module.
    virtual bool OwnValuesDiffer() { return false; }
    // Along with a change, before the core's values are written.
    virtual void SaveMore() {}

private:
    EventPageCore m_core;
};
