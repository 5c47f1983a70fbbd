// ColumnHeaterPage: the "Column Heater" page of the Corrin module (template
// 252, `CGeneralCorrinPage` of the design) over its ColumnHeaterModel: the
// box "Enable temperature control" (482) and the set point (480), low limit
// (478) and high limit (479) edits in °C, which the box enables; their
// entries are read through the schema variables bound to them. Qt's own
// tooltips and help.
#pragma once

#include <memory>

#include "TolkEditMgr/pages/ColumnHeaterModel.h"
#include "TolkEditMgr/pages/ModelPage.h"

class QCheckBox;

class ColumnHeaterPage : public ModelPage {
    Q_OBJECT

public:
    static constexpr unsigned kTemplate = 252;

    // `unused` keeps the makers' form: the page belongs to no pump slot.
    ColumnHeaterPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int unused = 0);

    ColumnHeaterModel& Model() { return static_cast<ColumnHeaterModel&>(BaseModel()); }

    bool OnKillActive() override { return Model().OnKillActive(); }

    // A click on the box: the edits follow it.
    void OnEnableClicked();

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;

private:
    // The three edits are enabled while temperature control is.
    void EnableEdits();

    QCheckBox* m_enable;
};
