/*
 * Builds the page's controls in code and ties them to the model. The constructor creates and
 * connects the widgets; OnInitDialog later attaches the method's variables, the combos and the
 * grid. After that, DoDataExchange carries values between controls and model in either direction.
 * The view buttons hold no state of their own: each click goes to the model, and ShowView then
 * sets both buttons from its answer.
 */
#include "TolkEditMgr/pages/IxtalMobilePhasePage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "TolkCommon/controls/ChannelDescription.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/xml/DataExchange.h"
#include "TolkCommon/xml/HalvorXmlDataExchange.h"
#include "TolkEditMgr/pages/PageRegistration.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

namespace {

// Exists for its initializer, which registers the page during static initialization; nothing reads
// the value, hence the attribute.
[[maybe_unused]] const bool ixtalMobilePhasePageRegistered =
    RegisterPage<IxtalMobilePhasePage>("CGeneralPage");

// Two radio buttons that exclude each other and nothing else.
void Group(QWidget* page, QRadioButton* first, QRadioButton* second) {
    // Qt makes radio buttons with the same parent exclusive by default, so without a group for
    // each line, choosing B1 would clear A1. The page is the group's parent and deletes it.
    auto* group = new QButtonGroup(page);
    group->addButton(first);
    group->addButton(second);
}

// The group; label A, combo A, "..."; label B, combo B.
constexpr SolventNamesPlaces kSolventNames{{90, 5, 125, 44},  {95, 18, 10, 8}, {110, 15, 88},
                                           {198, 15, 12, 12}, {95, 34, 10, 8}, {110, 31, 88}};

// The group; label, edit and unit of the low limit; of the high limit.
constexpr PressureLimitsPlaces kPressureLimits{
    {220, 5, 90, 44}, {230, 18, 20, 8},  {255, 15, 30, 12}, {289, 17, 18, 8},
    {230, 34, 20, 8}, {255, 31, 30, 12}, {289, 34, 18, 8}};

}  // namespace

IxtalMobilePhasePage::IxtalMobilePhasePage(std::unique_ptr<PageOwner> owner, QDialog* dialog,
                                           int slot)
    : MobilePhasePage(kTemplate, dialog, std::move(owner), MakerOf<IxtalMobilePhaseModel>(slot)) {
    PageTemplate layout(this, "Mobile Phase", 324, 190);
    layout.Group("Solvent Selections", 5, 5, 75, 44);
    layout.RightStatic("A:", 10, 18, 10, 8, kLineALabel);
    m_lineA[0] = layout.Radio(kLineA1, "A1", 30, 17, 20, 10);
    m_lineA[1] = layout.Radio(kLineA2, "A2", 55, 17, 24, 10);
    layout.RightStatic("B:", 10, 34, 10, 8, kLineBLabel);
    m_lineB[0] = layout.Radio(kLineB1, "B1", 30, 33, 20, 10);
    m_lineB[1] = layout.Radio(kLineB2, "B2", 55, 33, 24, 10);
    Group(this, m_lineA[0], m_lineA[1]);
    Group(this, m_lineB[0], m_lineB[1]);

    AddSolventNames(layout, kSolventNames, kSolventListButton);
    AddPressureLimits(layout, kPressureLimits);

    layout.RightStatic("Seal Wash Period:", 166, 56, 82, 8);
    layout.Edit(kSealWash, 251, 52, 30, 12);
    layout.Static("minutes", 286, 55, 24, 8);
    AddGradientLabel(layout, {7, 55, 43, 11});

    m_comment = layout.Edit(kComment, 45, 172, 249, 16);
    // Right-aligned, a label wider than its rectangle grows away from its box.
    auto* commentLabel = layout.RightStatic("Comment:", 10, 169, 32, 8, kCommentLabel);
    auto* commentButton = layout.Button(kCommentButton, "...", 295, 172, 14, 16);
    m_system = layout.Radio(kSystem, "System", 51, 56, 39, 10);
    m_pumpOnly = layout.Radio(kPumpOnly, "Pump Only", 90, 56, 50, 10);
    // Each starts a group of its own: the page keeps them exclusive.
    m_system->setAutoExclusive(false);
    // Without auto-exclusion a click on the checked button clears it, and a click on the other
    // leaves both checked; ShowView corrects either case after the click.
    m_pumpOnly->setAutoExclusive(false);
    // These widgets are hidden, not left out, because DoDataExchange and ShowView use their
    // pointers on every slot.
    if (slot != 0) {
        for (QWidget* hidden :
             {static_cast<QWidget*>(commentLabel), static_cast<QWidget*>(m_comment),
              static_cast<QWidget*>(commentButton), static_cast<QWidget*>(m_pumpOnly),
              static_cast<QWidget*>(m_system)}) {
            hidden->hide();
        }
    }

    connect(ListButton(), &QPushButton::clicked, this, &IxtalMobilePhasePage::OnEditSolventList);
    connect(commentButton, &QPushButton::clicked, this, &IxtalMobilePhasePage::OnEditComment);
    connect(m_pumpOnly, &QRadioButton::clicked, this, &IxtalMobilePhasePage::OnPumpOnly);
    connect(m_system, &QRadioButton::clicked, this, &IxtalMobilePhasePage::OnSystem);
    for (QComboBox* solvent : {SolventA(), SolventB()}) {
        OnFocusLost(solvent, [this] { Model().OnSolventKillFocus(); });
    }
}

void IxtalMobilePhasePage::OnInitDialog() {
    EditorPage::OnInitDialog();
    ZolanMethod& method = Owner().Method();
    IxtalParameters& module = Model().Module();
    // The edits are tied to the method's own variables here, whereas DoDataExchange fills them
    // from the model's copies.
    Associate(&method.Comment, kComment);
    Associate(&module.SealWashPeriod, kSealWash);
    Associate(&module.LowPressureLimit, kLowLimit);
    Associate(&module.HighPressureLimit, kHighLimit);
    SetUpMobilePhase({kSolventA, kSolventB}, {10, 71, 300, 90});
    // Neither view button has been checked so far; this gives the page its first view.
    ShowView();
}

// The exchange object decides the direction: UpdateData(true) reads the controls into the model,
// UpdateData(false) writes them. The radio pairs map to 0 and 1, so lineAValve 1 stands for the
// second button, A2.
void IxtalMobilePhasePage::DoDataExchange(CDataExchange* exchange) {
    DDX_HalvorXmlInt(exchange, kHighLimit, Model().highLimit);
    DDX_HalvorXmlInt(exchange, kLowLimit, Model().lowLimit);
    DDX_HalvorXmlFloat(exchange, kSealWash, Model().sealWashPeriod);
    ExchangeRadio(exchange, m_lineA[0], m_lineA[1], Model().lineAValve);
    ExchangeRadio(exchange, m_lineB[0], m_lineB[1], Model().lineBValve);
    ExchangeText(exchange, SolventA(), Model().solventA);
    ExchangeText(exchange, SolventB(), Model().solventB);
    ExchangeText(exchange, m_comment, Model().comment);
}

bool IxtalMobilePhasePage::CompleteEdit() {
    const bool completed = Model().CompleteEdit();
    ShowView();
    return completed;
}

void IxtalMobilePhasePage::OnEditComment() {
    // Takes over what has been typed so far. The editor starts from the model's comment, and the
    // UpdateData(false) at the end rewrites all the controls, so unread typing would otherwise be
    // lost. Cancelling leaves the model's comment as read here.
    UpdateData(true);
    ChannelDescription editor(this);
    editor.Setup("Comment", Model().comment, IxtalMobilePhaseModel::kCommentLength);
    if (tolk::RunModal(editor) != QDialog::Accepted) return;
    editor.GetResult(Model().comment);
    UpdateData(false);
}

void IxtalMobilePhasePage::OnEditSolventList() {
    Model().Core().OnEditSolventList();
}

void IxtalMobilePhasePage::OnPumpOnly() {
    Model().OnPumpOnly();
    // The click has already checked the button, but the model may refuse the view. PumpOnly() is
    // then false, and this puts System back.
    ShowView();
}

void IxtalMobilePhasePage::OnSystem() {
    Model().OnSystem();
    ShowView();
}

// Both buttons follow one flag, so exactly one ends up checked. setChecked does not emit clicked,
// so the handlers are not called again from here.
void IxtalMobilePhasePage::ShowView() {
    m_pumpOnly->setChecked(Model().PumpOnly());
    m_system->setChecked(!Model().PumpOnly());
}
