/*
 * Lays out the solvent names, pressure limits and gradient label of a Fennick mobile phase page
 * and ties them to the model. The constructor makes the controls, OnInitDialog links the limits
 * and combos to their identifiers, and each exchange moves text and numbers between the controls
 * and the model's fields. The list button and combo A's loss of focus call the model directly,
 * outside the exchange.
 */
#include "TolkEditMgr/pages/FennickMobilePhasePage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "TolkCommon/xml/HalvorXmlDataExchange.h"
#include "TolkEditMgr/pages/PageRegistration.h"
#include "TolkXML/ModuleParameters.h"

namespace {

[[maybe_unused]] const bool fennickMobilePhasePageRegistered =
    RegisterPage<FennickMobilePhasePage>("CGeneralFennickPage");

// The group; label A, combo A, "..."; label B, combo B.
constexpr SolventNamesPlaces kSolventNames{{9, 5, 125, 50},   {14, 18, 10, 8}, {29, 15, 88},
                                           {117, 15, 12, 12}, {14, 38, 10, 8}, {29, 35, 88}};

// The group; label, edit and unit of the low limit; of the high limit.
constexpr PressureLimitsPlaces kPressureLimits{
    {145, 5, 90, 50}, {155, 18, 20, 8},  {180, 15, 30, 12}, {214, 17, 18, 8},
    {155, 38, 20, 8}, {180, 35, 30, 12}, {214, 38, 18, 8}};

}  // namespace

FennickMobilePhasePage::FennickMobilePhasePage(std::unique_ptr<PageOwner> owner, QDialog* dialog,
                                               int slot)
    : MobilePhasePage(kTemplate, dialog, std::move(owner), MakerOf<FennickMobilePhaseModel>(slot)) {
    PageTemplate layout(this, "Mobile Phase", 324, 190);
    // The solvent controls must be added before ListButton() and SolventA() are used below to
    // connect them.
    AddSolventNames(layout, kSolventNames, kSolventListButton);
    AddPressureLimits(layout, kPressureLimits);
    AddGradientLabel(layout, {5, 75, 95, 13});

    connect(ListButton(), &QPushButton::clicked, this,
            [this] { Model().Core().OnEditSolventList(); });
    OnFocusLost(SolventA(), [this] { Model().OnSolventKillFocus(); });
}

void FennickMobilePhasePage::OnInitDialog() {
    FennickParameters& module = Model().Module();
    // The controls are tied to the module's own limit objects, whereas DoDataExchange moves the
    // model's int copies of them.
    Associate(&module.LowPressureLimit, kLowLimit);
    Associate(&module.HighPressureLimit, kHighLimit);
    SetUpMobilePhase({kSolventA, kSolventB}, {10, 90, 300, 90});
}

void FennickMobilePhasePage::DoDataExchange(CDataExchange* exchange) {
    ExchangeText(exchange, SolventA(), Model().solventA);
    ExchangeText(exchange, SolventB(), Model().solventB);
    DDX_HalvorXmlInt(exchange, kHighLimit, Model().highLimit);
    DDX_HalvorXmlInt(exchange, kLowLimit, Model().lowLimit);
}
