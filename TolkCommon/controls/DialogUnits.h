// Dialog units: the dialogs are laid out in the units of their templates,
// which scale with the dialog's font. A horizontal unit is a quarter of the
// font's average character width (the width of the 52 letters A-Z a-z
// divided by 52, rounded), a vertical unit an eighth of its height.
#pragma once

#include <QRect>

class QFont;
class QWidget;

namespace tolk {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    // Directly from the base units in pixels (tests, fixed layouts).
    DialogUnits(int baseWidth, int baseHeight) : m_baseWidth(baseWidth), m_baseHeight(baseHeight) {}

    int X(int units) const { return (units * m_baseWidth + 2) / 4; }
    int Y(int units) const { return (units * m_baseHeight + 4) / 8; }
    // A template rectangle (x, y, width, height in dialog units) in pixels.
    QRect ToPixels(int x, int y, int width, int height) const;
    // Places `widget` on a template rectangle within its parent; a label,
    // check box or radio button whose text is wider grows to it (GrowToText:
    // give a label its alignment before it is placed).
    void Place(QWidget* widget, int x, int y, int width, int height) const;

    int BaseWidth() const { return m_baseWidth; }
    int BaseHeight() const { return m_baseHeight; }

private:
    int m_baseWidth;
    int m_baseHeight;
};

}  // namespace tolk
