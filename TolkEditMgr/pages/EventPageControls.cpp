/*
 * Builds the switch lists, run-events box, label and grid window of an event page from a layout,
 * and moves their state to and from the shared core. The lists are kept in one vector whose order
 * ties each to a choice variable and a position. The constructor makes the switches first, further
 * lists are appended, and filling and exchanging then go by index.
 */
#include "TolkEditMgr/pages/EventPageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QShortcut>

#include "TolkCommon/controls/EditorPage.h"
#include "TolkCommon/controls/Label.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/xml/HalvorXmlEnum.h"
#include "TolkEditMgr/grids/EventGridView.h"
#include "TolkEditMgr/pages/PageWidget.h"

namespace {

// A click on the label puts the focus on the box.
class LabelClick final : public QObject {
public:
    // The label becomes the parent and so deletes this filter with itself; the creator keeps no
    // pointer.
    LabelClick(QWidget* label, QWidget* box) : QObject(label), m_box(box) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && m_box) {
            m_box->setFocus(Qt::MouseFocusReason);
            // Returning true consumes the press, so the label's own handling does not see it.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Becomes null if the box is destroyed first, which the filter tests before using it.
    QPointer<QWidget> m_box;
};

}  // namespace

// Places are in the template's units. The box starts at 80 and is 10 high, so it ends at 90,
// exactly where the grid begins. Naming kRunEventsLabel also switches on the shortcut and the
// label click.
EventPageLayout TwoColumnSwitchLayout(int groupWidth) {
    return {{5, 5, groupWidth, 51},
            {{EventPageControls::kSwitchLists[0], "1:", 16, 17, 29, 15},
             {EventPageControls::kSwitchLists[1], "2:", 16, 35, 29, 34},
             {EventPageControls::kSwitchLists[2], "3:", 112, 17, 125, 15},
             {EventPageControls::kSwitchLists[3], "4:", 112, 35, 125, 34}},
            {5, 80, 8, 10},
            EventPageControls::kRunEventsLabel,
            {15, 75, 75, 13},
            {10, 90, 250, 90}};
}

EventPageControls::EventPageControls(EditorPage& page, PageTemplate& layout, EventPageCore& core,
                                     const EventPageLayout& places)
    : m_page(page),
      m_core(core),
      m_units(layout.Units()),
      m_gridPlace(places.grid),
      m_runEventsKeys(places.labelId == kRunEventsLabel) {
    const TemplateRect& group = places.group;
    layout.Group("Initial Switch States", group.x, group.y, group.width, group.height);
    for (const EventPageLayout::Switch& place : places.switches) {
        layout.Static(place.label, place.labelX, place.labelY, 12, 8);
        m_lists.push_back(layout.DropList(place.id, place.listX, place.listY, 70));
    }
    const TemplateRect& box = places.box;
    m_box = layout.Check(kRunEventsBox, "", box.x, box.y, box.width, box.height);
    // Click focus keeps the box out of the Tab order.
    m_box->setFocusPolicy(Qt::ClickFocus);
    const TemplateRect& label = places.label;
    m_label = layout.LabelControl(places.labelId, "Run &Events", label.x, label.y, label.width,
                                  label.height);
    m_label->SetFontSize(10);
    m_label->SetVerticalAlignment(tolk::kAlignBottom);
    QObject::connect(m_box, &QCheckBox::clicked, &page, [this] { OnRunEventsClicked(); });
    // Layouts with another label identifier get neither the label click nor the shortcut.
    if (!m_runEventsKeys) return;
    new LabelClick(m_label, m_box);
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_E), &page);
    // Limits the shortcut to times when the focus is on the page or one of its children.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &page,
                     [this] { m_page.OnCommand(kToggleRunEvents); });
}

void EventPageControls::CreateGridView(unsigned gridId) {
    m_gridView = new EventGridView(m_core.Grid(), &m_page);
    tolk::SetControlId(m_gridView, gridId);
    m_units.Place(m_gridView, m_gridPlace.x, m_gridPlace.y, m_gridPlace.width, m_gridPlace.height);
    // Must follow Place, since it trims the height given there so that no row is cut off at the
    // bottom.
    m_gridView->resize(m_gridView->width(), m_gridView->WholeRowsHeight(m_gridView->height()));
    m_gridView->show();
}

void EventPageControls::AddChoiceList(QComboBox* list) {
    m_lists.push_back(list);
}

void EventPageControls::FillChoices(const ChoiceVariables& variables) {
    for (size_t i = 0; i < variables.size() && i < m_lists.size(); ++i) {
        variables[i]->SetChoices(PageCombo(m_page, tolk::ControlId(m_lists[i])), 0, false);
    }
}

void EventPageControls::Exchange(CDataExchange* exchange) {
    std::vector<int>& positions = m_core.Positions();
    // The positions are changed in place in the core; a list beyond their count is not exchanged.
    for (size_t i = 0; i < m_lists.size() && i < positions.size(); ++i) {
        ExchangeSelection(exchange, m_lists[i], positions[i]);
    }
    ExchangeCheck(exchange, m_box, m_core.RunEvents());
}

bool EventPageControls::OnCommand(unsigned commandId) {
    if (commandId != kToggleRunEvents || !m_runEventsKeys) return false;
    // setChecked emits no clicked signal, so OnRunEventsClicked does not run and the grid keeps
    // its state for now.
    m_box->setChecked(!m_box->isChecked());
    return true;
}

void EventPageControls::FocusFirstSwitch() {
    // Requires at least one list, as front() on an empty vector is undefined.
    m_lists.front()->setFocus(Qt::OtherFocusReason);
}

void EventPageControls::OnRunEventsClicked() {
    // The read comes first because the core enables the grid from its stored flag, not from the
    // box.
    m_page.UpdateData(true);
    m_core.OnRunEventsClicked();
}
