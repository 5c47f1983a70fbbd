// CustomIconButton: a button that draws one image of an image strip,
// centred, with a raised edge (sunken while pushed), a selection fill while
// checked, a focus rectangle and, while the shared hover flag is on, a
// sunken hover edge. It keeps its button style (the editor's module
// buttons are auto radio buttons), so checking, the radio group and the
// clicks follow the dialog rules of ButtonState.
//
// Images: a strip is cut into images of the image size from the left; the
// button draws only when it holds exactly one. The mouse counts as over
// the button on the image and a margin of 5 pixels around it.
//
// A click reports to the parent through parentClicked: once with the
// button's control identifier (SetControlId) and, for radio buttons, once
// before that for each group box of the parent that the button overlaps.
// Qt's clicked() is emitted too. GUI thread only; the hover flag is shared
// by all icon buttons of the process.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <memory>
#include <vector>

#include "TolkCommon/controls/ButtonState.h"

// What a button's drawing is given.
struct CustomButtonState {
    QRect rectangle;
    QString text;
    bool selected = false;
    bool threeState = false;
    bool highlighted = false;
    bool focused = false;
    bool enabled = false;
    bool hovering = false;
    int frameCount = 0;
    int currentFrame = 0;
};

class CustomIconButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kMargin = 5;

    explicit CustomIconButton(uint32_t style = tolk::kAutoRadioButton, QWidget* parent = nullptr);
    ~CustomIconButton() override;

    // Image `imageNumber` (from 1) of the bitmap resource `bitmapId` (the
    // Qt resource ":/bitmaps/<id>"), white being transparent: the strip is
    // cut into images and, when the number names one of them, every other
    // image is dropped. A resource that cannot be read leaves the images
    // as they were. Returns 0.
    int LoadIconA(unsigned int bitmapId, int imageNumber, QSize imageSize);
    // The same for the first image.
    int LoadIconA(unsigned int bitmapId, QSize imageSize);
    // All images of a bitmap read from a file, black being transparent;
    // the images held before are dropped, also for a null bitmap. The int
    // is not used. Returns 0.
    int LoadIconA(const QImage* bitmap, int unused, QSize imageSize);

    static void SetHovering(bool hovering);
    static bool IsHovering();

    ButtonState& State();
    int ImageCount() const { return static_cast<int>(m_images.size()); }
    bool Hovering() const;
    QSize sizeHint() const override;

signals:
    // A command to the parent: a click of the control `controlId`.
    void parentClicked(unsigned int controlId);

protected:
    virtual void OnDraw(QPainter& painter, const CustomButtonState& state);
    virtual bool HoverEffects() const { return IsHovering(); }
    virtual void OnHover(bool hovering) { static_cast<void>(hovering); }
    // With exactly one image: a rectangle of the image size centred on
    // `rect`; otherwise `rect` itself.
    QRect GetIconRect(const QRect& rect) const;

    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class ParentControls;
    class WidgetItem;
    class Button;

    void SetHoverState(bool hovering);
    CustomButtonState Snapshot() const;

    std::unique_ptr<Button> m_button;
    std::vector<QImage> m_images;
    QSize m_imageSize;
    bool m_hover = false;
};
