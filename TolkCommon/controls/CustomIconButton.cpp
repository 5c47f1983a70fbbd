/*
 * Draws an icon button on top of QAbstractButton and leaves its check, pushed and focus state to a
 * ButtonState. Mouse events are tested with hitButton and passed to that state, whose hooks come
 * back to the widget to repaint, take the focus and click. A press and release inside runs
 * Release, ClickFromPointer, QAbstractButton::click, nextCheckState and then ButtonState::Click,
 * so Qt's signals accompany the state change. Painting works from a snapshot of both the
 * ButtonState and the widget. The parent's other widgets are wrapped in adapters so that the radio
 * helpers can walk them as controls.
 */
#include "TolkCommon/controls/CustomIconButton.h"

#include <qdrawutil.h>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <map>

#include "Platform/process/ProcessState.h"
#include "TolkCommon/controls/QtDialogControls.h"

namespace {

// Edges and fills around the icon, in pixels.
constexpr int kEdgeOffset = 8;
constexpr int kSelectionOffset = 6;
constexpr int kFocusOffset = 2;

// Shared by all icon buttons; GUI thread only.
bool g_hovering = false;
const tolk::ProcessStateReset g_forgetHovering([] { g_hovering = false; });

// Right and bottom are origin plus size, so they lie just outside the widget: one 20 wide at x 100
// gives 100 and 120.
tolk::ItemRect ScreenRectOf(const QWidget& widget) {
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), origin.x() + widget.width(), origin.y() + widget.height()};
}

}  // namespace

// A control of the parent that is no icon button: group boxes and radio
// buttons count as such, anything else as a push button.
class CustomIconButton::WidgetItem : public tolk::DialogItem {
public:
    explicit WidgetItem(QWidget* widget) : m_widget(widget) {}
    bool Alive() const { return !m_widget.isNull(); }
    uint32_t Style() const override {
        if (qobject_cast<QGroupBox*>(m_widget)) return tolk::kGroupBox;
        if (qobject_cast<QRadioButton*>(m_widget)) return tolk::kAutoRadioButton;
        return tolk::kPushButton;
    }
    unsigned int ItemId() const override { return tolk::ControlId(m_widget); }
    tolk::ItemRect ScreenRect() const override {
        return m_widget ? ScreenRectOf(*m_widget) : tolk::ItemRect{};
    }
    void SetCheck(int check) override {
        // Only 1 is passed on as checked; 2, which ButtonState takes as indeterminate, is passed
        // as false. Widgets other than radio buttons ignore the call.
        if (auto* radio = qobject_cast<QRadioButton*>(m_widget)) radio->setChecked(check == 1);
    }

private:
    // Becomes null when the widget is destroyed, which Alive reports; ScreenRect then gives a
    // default rectangle.
    QPointer<QWidget> m_widget;
};

namespace {

// The images of a strip cut from the left, `mask` made transparent.
std::vector<QImage> CutStrip(const QImage& strip, QSize size, QRgb mask) {
    std::vector<QImage> images;
    // A width of 0 would keep the loop below from ever advancing.
    if (strip.isNull() || size.width() <= 0 || size.height() <= 0) return images;
    // The pixel loop reads each scan line as 32-bit QRgb values and needs an alpha channel to
    // clear, whatever format the strip came in.
    const QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    // Only whole images are cut: a strip 50 wide with images 16 wide gives three, at 0, 16 and 32,
    // and the last 2 columns are dropped.
    for (int x = 0; x + size.width() <= argb.width(); x += size.width()) {
        QImage image = argb.copy(x, 0, size.width(), size.height());
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int i = 0; i < image.width(); ++i) {
                // Alpha is left out of the comparison, so a pixel matches the mask by colour
                // alone; 0 is fully transparent.
                if ((line[i] & 0xFFFFFF) == (mask & 0xFFFFFF)) line[i] = 0;
            }
        }
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace

// The parent's controls in the order the parent made them.
class CustomIconButton::ParentControls : public tolk::DialogItemParent {
public:
    explicit ParentControls(CustomIconButton& button) : m_button(button) {}

    std::vector<tolk::DialogItem*> Items() override {
        std::vector<tolk::DialogItem*> items;
        // Looked up on each walk, so a button moved to another parent sees the new parent's
        // controls.
        QWidget* parent = m_button.parentWidget();
        if (!parent) return items;
        for (QObject* child : parent->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            // Child dialogs and other top-level windows are children of the parent too, but not
            // controls in it.
            if (!widget || widget->isWindow()) continue;
            if (auto* icon = qobject_cast<CustomIconButton*>(widget)) {
                // Icon buttons give their own state object, so a change made by the radio helpers
                // reaches the real check bits and repaints.
                items.push_back(&icon->State());
                continue;
            }
            auto& adapter = m_adapters[widget];
            // The map is keyed by address. A new widget may get the address of a destroyed one;
            // the old adapter is then dead and is replaced.
            if (!adapter || !adapter->Alive()) adapter = std::make_unique<WidgetItem>(widget);
            items.push_back(adapter.get());
        }
        return items;
    }
    void OnItemClicked(tolk::DialogItem& item) override {
        emit m_button.parentClicked(item.ItemId());
    }

private:
    CustomIconButton& m_button;
    // Kept for the button's life, so that no walk meets a freed adapter.
    std::map<QWidget*, std::unique_ptr<WidgetItem>> m_adapters;
};

// The button's state, reaching its window through the hooks.
class CustomIconButton::Button : public ButtonState {
public:
    Button(CustomIconButton& widget, uint32_t style)
        : ButtonState(style), m_widget(widget), m_items(widget) {}
    unsigned int ItemId() const override { return tolk::ControlId(&m_widget); }
    tolk::ItemRect ScreenRect() const override { return ScreenRectOf(m_widget); }

protected:
    tolk::DialogItemParent* ParentItems() override {
        // Null without a parent makes ButtonState::Click skip the radio group, the group boxes and
        // the parent's notice.
        return m_widget.parentWidget() ? &m_items : nullptr;
    }
    void Redraw() override { m_widget.update(); }
    void TakeFocus() override { m_widget.setFocus(Qt::MouseFocusReason); }
    // Goes through QAbstractButton::click rather than straight to ButtonState::Click, so that Qt's
    // pressed, released and clicked signals are sent. nextCheckState brings the call back to the
    // state.
    void ClickFromPointer() override { m_widget.click(); }

private:
    CustomIconButton& m_widget;
    CustomIconButton::ParentControls m_items;
};

CustomIconButton::CustomIconButton(uint32_t style, QWidget* parent)
    : QAbstractButton(parent), m_button(std::make_unique<Button>(*this, style)) {
    // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
    // not be noticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

CustomIconButton::~CustomIconButton() = default;

ButtonState& CustomIconButton::State() {
    return *m_button;
}

// This flag is common to all icon buttons and separate from m_hover, which the mouse events set
// and the drawing uses.
void CustomIconButton::SetHovering(bool hovering) {
    g_hovering = hovering;
}

bool CustomIconButton::IsHovering() {
    return g_hovering;
}

int CustomIconButton::LoadIconA(unsigned int bitmapId, int imageNumber, QSize imageSize) {
    std::vector<QImage> images =
        CutStrip(QImage(QString(":/bitmaps/%1").arg(bitmapId)), imageSize, qRgb(255, 255, 255));
    // A bitmap that can't be loaded or is smaller than one image in width leaves the present icon
    // in place.
    if (images.empty()) return 0;
    // Image numbers count from 1. A number outside the strip keeps all its images, and OnDraw
    // draws only when there is exactly one.
    if (imageNumber >= 1 && imageNumber <= static_cast<int>(images.size())) {
        // The braces copy the chosen image before the assignment drops the others.
        images = {images[static_cast<size_t>(imageNumber - 1)]};
    }
    m_images = std::move(images);
    m_imageSize = imageSize;
    updateGeometry();
    update();
    return 0;
}

int CustomIconButton::LoadIconA(unsigned int bitmapId, QSize imageSize) {
    return LoadIconA(bitmapId, 1, imageSize);
}

int CustomIconButton::LoadIconA(const QImage* bitmap, int /*unused*/, QSize imageSize) {
    // A null bitmap removes the icon. Here black is the transparent colour, while the resource
    // overload uses white, and every image of the strip is kept.
    m_images = bitmap ? CutStrip(*bitmap, imageSize, qRgb(0, 0, 0)) : std::vector<QImage>();
    m_imageSize = imageSize;
    updateGeometry();
    update();
    return 0;
}

QRect CustomIconButton::GetIconRect(const QRect& rect) const {
    // Without a single icon the whole rectangle counts, so hitButton accepts the entire button.
    if (m_images.size() != 1) return rect;
    // Centres as the integer halves of the edge sums, right and bottom
    // lying outside the rectangle.
    const int centreX = (rect.left() + rect.left() + rect.width()) / 2;
    const int centreY = (rect.top() + rect.top() + rect.height()) / 2;
    // In a 41 by 40 button both centres are 20 (41 / 2 rounds down), so a 16 by 16 icon starts at
    // 12, 12.
    return QRect(centreX - m_imageSize.width() / 2, centreY - m_imageSize.height() / 2,
                 m_imageSize.width(), m_imageSize.height());
}

QSize CustomIconButton::sizeHint() const {
    // Room on both sides for the edge and one pixel more: 2 * 9 = 18, so a 16 by 16 icon asks for
    // 34 by 34.
    const int frame = 2 * (kEdgeOffset + 1);
    return m_imageSize.isValid() ? m_imageSize + QSize(frame, frame) : QSize(frame, frame);
}

bool CustomIconButton::hitButton(const QPoint& pos) const {
    // Press, move and release all use this test, so a press on the button's outer area beyond the
    // margin does not start a click.
    return GetIconRect(rect()).adjusted(-kMargin, -kMargin, kMargin, kMargin).contains(pos);
}

bool CustomIconButton::Hovering() const {
    return m_hover;  // set only while the pointer is over the button
}

void CustomIconButton::nextCheckState() {
    m_button->Click();
}

void CustomIconButton::SetHoverState(bool hovering) {
    // Move events come in a stream; this makes OnHover run once per change.
    if (m_hover == hovering) return;
    m_hover = hovering;
    update();
    OnHover(hovering);
}

void CustomIconButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // An ignored event is passed on by Qt to the parent widget.
        event->ignore();
        return;
    }
    const bool inside = hitButton(event->position().toPoint());
    if (inside) SetHoverState(false);  // hovering turns into tracking
    m_button->Press(inside);
}

void CustomIconButton::mouseMoveEvent(QMouseEvent* event) {
    const bool inside = hitButton(event->position().toPoint());
    // While tracking, the pointer drives the pushed look only; hovering can start again with the
    // first move after the release.
    if (m_button->Tracking()) {
        m_button->Move(inside);
    } else if (HoverEffects()) {
        SetHoverState(inside);
    }
}

void CustomIconButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_button->Release(hitButton(event->position().toPoint()));
}

void CustomIconButton::leaveEvent(QEvent* event) {
    SetHoverState(false);
    QAbstractButton::leaveEvent(event);
}

void CustomIconButton::focusInEvent(QFocusEvent* event) {
    m_button->SetFocusState(true);
    QAbstractButton::focusInEvent(event);
}

void CustomIconButton::focusOutEvent(QFocusEvent* event) {
    // Losing the focus during a press cancels it: the later release finds no tracking and does not
    // click.
    m_button->EndTracking();
    m_button->SetFocusState(false);
    QAbstractButton::focusOutEvent(event);
}

CustomButtonState CustomIconButton::Snapshot() const {
    CustomButtonState state;
    state.rectangle = rect();
    state.text = text();
    state.selected = m_button->GetSelectionState();
    state.threeState = m_button->IsThreeState();
    // isDown covers a press that Qt handles itself, such as a held space bar, which does not set
    // the pushed bit.
    state.highlighted = m_button->GetHiliteState() || isDown();
    state.focused = m_button->GetFocusState();
    state.enabled = isEnabled();
    state.hovering = Hovering();
    state.frameCount = m_button->GetNoOfAnimationFrames();
    state.currentFrame = m_button->GetAnimationFrame();
    return state;
}

void CustomIconButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    OnDraw(painter, Snapshot());
}

void CustomIconButton::OnDraw(QPainter& painter, const CustomButtonState& state) {
    if (m_images.size() != 1) return;
    const QRect icon = GetIconRect(state.rectangle);
    // Grows the icon's rectangle on all four sides: 16 by 16 at 12, 12 grown by 8 is 32 by 32 at
    // 4, 4.
    auto grown = [&](int by) { return icon.adjusted(-by, -by, by, by); };
    // The edge looks sunken while pushed and raised otherwise.
    qDrawShadeRect(&painter, grown(kEdgeOffset), palette(), state.highlighted, 1);
    if (state.selected) {
        const QRect fill = grown(kSelectionOffset);
        painter.fillRect(fill,
                         palette().color(state.threeState ? QPalette::Mid : QPalette::Highlight));
        qDrawShadeRect(&painter, fill, palette(), true, 1);
    }
    // Drawn after the selection fill, which shows through the pixels that CutStrip made
    // transparent.
    painter.drawImage(icon.topLeft(), m_images.front());
    if (state.focused) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Set after initFrom, which puts the whole widget's rectangle there.
        option.rect = grown(kFocusOffset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    if (state.hovering) qDrawWinPanel(&painter, grown(kMargin), palette(), true);
}
