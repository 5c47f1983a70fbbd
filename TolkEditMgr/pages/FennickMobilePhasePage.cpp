#include "TolkEditMgr/pages/FennickMobilePhasePage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "TolkCommon/controls/Label.h"
#include "TolkCommon/xml/HalvorXmlDataExchange.h"
#include "TolkEditMgr/pages/MobilePhaseControls.h"
#include "TolkEditMgr/pages/PageRegistration.h"
#include "TolkXML/ModuleParameters.h"

namespace {

[[maybe_unused]] const bool registered =
    RegisterPage<FennickMobilePhasePage>("CGeneralFennickPage");

}  // namespace

FennickMobilePhasePage::FennickMobilePhasePage(std::unique_ptr<PageOwner> owner, QDialog* dialog,
                                               int slot)
    : ModelPage(kTemplate, dialog, std::move(owner), MakerOf<FennickMobilePhaseModel>(slot)) {
    PageTemplate layout(this, "Mobile Phase", 324, 190);
    layout.Group("Solvent Names", 9, 5, 125, 50);
    layout.Static("A:", 14, 18, 10, 8, 381);
    m_solventA = layout.DropDown(kSolventA, 29, 15, 88);
    auto* listButton = layout.Button(kSolventListButton, "...", 117, 15, 12, 12);
    layout.Static("B:", 14, 38, 10, 8, 373);
    m_solventB = layout.DropDown(kSolventB, 29, 35, 88);

    layout.Group("Pressure Limits", 145, 5, 90, 50);
    layout.Static("Low:", 155, 18, 20, 8);
    layout.Edit(kLowLimit, 180, 15, 30, 12);
    m_lowUnit = layout.Static("psi", 214, 17, 18, 8, kLowUnit);
    layout.Static("High:", 155, 38, 20, 8);
    layout.Edit(kHighLimit, 180, 35, 30, 12);
    m_highUnit = layout.Static("psi", 214, 38, 18, 8, kHighUnit);

    Label* gradientLabel = layout.LabelControl(kGradientLabel, "Gradient:", 5, 75, 95, 13);
    gradientLabel->SetFontSize(10);
    gradientLabel->SetVerticalAlignment(tolk::kAlignBottom);

    connect(listButton, &QPushButton::clicked, this,
            [this] { Model().Core().OnEditSolventList(); });
    OnFocusLost(m_solventA, [this] { Model().OnSolventKillFocus(); });
}

void FennickMobilePhasePage::OnInitDialog() {
    FennickParameters& module = Model().Module();
    Associate(&module.LowPressureLimit, kLowLimit);
    Associate(&module.HighPressureLimit, kHighLimit);
    m_gridView = SetUpMobilePhase(*this, Model(), {kSolventA, kSolventB}, {10, 90, 300, 90},
                                  m_lowUnit, m_highUnit);
}

void FennickMobilePhasePage::DoDataExchange(CDataExchange* exchange) {
    ExchangeText(exchange, m_solventA, Model().solventA);
    ExchangeText(exchange, m_solventB, Model().solventB);
    DDX_HalvorXmlInt(exchange, kHighLimit, Model().highLimit);
    DDX_HalvorXmlInt(exchange, kLowLimit, Model().lowLimit);
}
