/*
 * Builds the Tamber mobile phase page and ties its controls to the model. The constructor creates
 * the controls and connects the solvent list button and the solvent combos to model calls.
 * OnInitDialog then links module variables to control numbers and sets up the shared mobile phase
 * parts. DoDataExchange moves values between the controls and the model's members, in the
 * direction the exchange object carries.
 */
#include "TolkEditMgr/pages/TamberMobilePhasePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TolkCommon/xml/HalvorXmlDataExchange.h"
#include "TolkEditMgr/pages/PageRegistration.h"
#include "TolkXML/ModuleParameters.h"

namespace {

// The constant exists for the side effect of its initialiser, which makes the page available under
// the name "CGeneralTamberPage".
[[maybe_unused]] const bool tamberMobilePhasePageRegistered =
    RegisterPage<TamberMobilePhasePage>("CGeneralTamberPage");

// The group; label, edit and unit of the low limit; of the high limit.
constexpr PressureLimitsPlaces kPressureLimits{
    {228, 2, 83, 44}, {234, 14, 20, 8},  {259, 12, 30, 12}, {293, 14, 16, 8},
    {234, 32, 20, 8}, {259, 30, 30, 12}, {293, 32, 16, 8}};

}  // namespace

// Model() casts the base model without a check, which holds because the maker passed here creates
// a TamberMobilePhaseModel.
TamberMobilePhasePage::TamberMobilePhasePage(std::unique_ptr<PageOwner> owner, QDialog* dialog,
                                             int slot)
    : MobilePhasePage(kTemplate, dialog, std::move(owner), MakerOf<TamberMobilePhaseModel>(slot)) {
    PageTemplate layout(this, "Mobile Phase", 324, 190);
    // In template order, which is the tab order.
    layout.Group("Solvents", 8, 2, 213, 82);
    layout.Static("A:", 15, 15, 10, 8);
    m_solvents[0] = layout.DropDown(kSolvents[0], 29, 12, 80);
    // The button needs no member, as it is used only for the connection made further down.
    auto* listButton = layout.Button(kSolventListButton, "...", 109, 12, 12, 12);
    layout.Static("B:", 15, 33, 10, 8);
    m_solvents[1] = layout.DropDown(kSolvents[1], 29, 30, 80);

    // The limits and the gradient label stand between solvents B and C because creation order sets
    // the tab order; grouping the solvent rows together would change how the user tabs through the
    // page.
    AddPressureLimits(layout, kPressureLimits);
    AddGradientLabel(layout, {5, 89, 95, 13});
    layout.Static("C:", 15, 51, 10, 8);
    m_solvents[2] = layout.DropDown(kSolvents[2], 29, 48, 80);
    layout.Static("D:", 15, 69, 10, 8);
    m_solvents[3] = layout.DropDown(kSolvents[3], 29, 66, 80);
    m_sparge[0] = layout.Check(kSparge[0], "Sparge A", 128, 13, 45, 10);
    m_sparge[1] = layout.Check(kSparge[1], "B", 128, 31, 21, 10);
    m_sparge[2] = layout.Check(kSparge[2], "C", 128, 49, 21, 10);
    m_sparge[3] = layout.Check(kSparge[3], "D", 128, 67, 21, 10);
    m_spargeRate = layout.Edit(kSpargeRate, 154, 66, 32, 12);
    layout.Static("Sparge Rate:", 154, 55, 55, 8);
    layout.Static("mL/min", 190, 68, 28, 8);

    // With the page as context object, Qt drops the connection when the page is destroyed, so the
    // captured pointer is not used after that.
    connect(listButton, &QPushButton::clicked, this,
            [this] { Model().Core().OnEditSolventList(); });
    // Every combo gets the same handler, which is not told which solvent was left.
    for (QComboBox* solvent : m_solvents) {
        OnFocusLost(solvent, [this] { Model().OnSolventKillFocus(); });
    }
}

void TamberMobilePhasePage::OnInitDialog() {
    // The associations take addresses inside this module object, so they refer to the method's own
    // variables and not to the model's copies.
    TamberParameters& module = Model().Module();
    Associate(&module.LowPressureLimit, kLowLimit);
    Associate(&module.HighPressureLimit, kHighLimit);
    Associate(&module.SpargeA, kSparge[0]);
    Associate(&module.SpargeB, kSparge[1]);
    Associate(&module.SpargeC, kSparge[2]);
    Associate(&module.SpargeD, kSparge[3]);
    Associate(&module.SpargeRate, kSpargeRate);
    SetUpMobilePhase({kSolvents[0], kSolvents[1], kSolvents[2], kSolvents[3]}, {10, 104, 300, 76});
}

void TamberMobilePhasePage::DoDataExchange(CDataExchange* exchange) {
    TamberMobilePhaseModel& model = Model();
    // The limits are exchanged by control number, the remaining fields through their widget
    // pointers. A new field needs a line here as well as in the model's load, compare and save.
    DDX_HalvorXmlInt(exchange, kHighLimit, model.highLimit);
    DDX_HalvorXmlInt(exchange, kLowLimit, model.lowLimit);
    for (size_t i = 0; i < m_solvents.size(); ++i) {
        ExchangeText(exchange, m_solvents[i], model.solvents[i]);
    }
    for (size_t i = 0; i < m_sparge.size(); ++i)
        ExchangeCheck(exchange, m_sparge[i], model.sparge[i]);
    ExchangeInteger(exchange, m_spargeRate, model.spargeRate);
}
