// AnalogPage: the "Analog" page of an Ixtal pump slot (template 228,
// `CAnalogPage` of the design) over its AnalogModel: the lists "Chart Out
// 1" (401) and "Chart Out 2" (402). Leaving the page takes the lists into
// the model. Qt's own tooltips and help.
#pragma once

#include <memory>

#include "TolkEditMgr/pages/AnalogModel.h"
#include "TolkEditMgr/pages/ModelPage.h"

class AnalogPage : public ModelPage {
    Q_OBJECT

public:
    static constexpr unsigned kTemplate = 228;
    static constexpr unsigned kChartOut1 = 401;
    static constexpr unsigned kChartOut2 = 402;

    AnalogPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot);

    AnalogModel& Model() { return static_cast<AnalogModel&>(BaseModel()); }

    bool OnKillActive() override { return UpdateData(true); }

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;

private:
    QComboBox* m_chartOut1;
    QComboBox* m_chartOut2;
};
